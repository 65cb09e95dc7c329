// SPDX-License-Identifier: MIT
#include "win32/friends_dialog.h"

#include "core/window/window_layout.h"
#include "win32/wide_text.h"

#include <algorithm>

namespace varkon::win {
namespace {

// The numbers stay clear of the system's IDOK (1) and IDCANCEL (2); the close button uses IDCANCEL
// itself.
enum : int { kListId = 100, kRemoveId = 101, kNameId = 102, kAddId = 103, kReasonId = 104, kNameLabelId = 105 };

// The layout at 96 dots per inch: the client area, its margin, the buttons and the name column.
constexpr int kClientWidth = 380;
// Holds what createControls stacks up: at 96 dots per inch the list starts at 8, the remove button
// at 196, the name row at 229 and the reason at 256, ending at 279, while the close button starts
// at 314 - 8 - 25 = 281. A taller row or list needs this raised too.
constexpr int kClientHeight = 314;
constexpr int kMargin = 8;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 25;
constexpr int kEditHeight = 23;
constexpr int kLabelWidth = 40;
constexpr int kListHeight = 180;
constexpr int kNameColumnWidth = 200;

// An empty dialog template: the controls are made when it opens, with the window's font.
struct alignas(DWORD) EmptyTemplate {
    // The three zero words must follow the header directly: the system reads them there as no
    // menu, the standard dialog class and an empty title.
    DLGTEMPLATE head;
    WORD menu = 0;
    WORD windowClass = 0;
    WORD title = 0;
};

std::wstring WindowText(HWND window) {
    // The length leaves out the closing NUL, so the call below is given one more and writes it
    // over the string's own terminator.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)), L'\0');
    if (!text.empty()) GetWindowTextW(window, text.data(), static_cast<int>(text.size()) + 1);
    return text;
}

} // namespace

// A copy of the window's font: the window makes a new one when its scale changes, while the dialog is open too.
FriendsDialog::FriendsDialog(window::WindowState& state, HFONT font, UINT dpi) : m_state(state), m_dpi(dpi) {
    LOGFONTW shape = {};
    GetObjectW(font, sizeof shape, &shape);
    // Null when the font cannot be made, which the destructor allows for.
    m_font = CreateFontIndirectW(&shape);
}

// Runs after the modal call in Run has returned, so no control still uses the font.
FriendsDialog::~FriendsDialog() {
    if (m_font != nullptr) DeleteObject(m_font);
}

// The object lives on this stack frame; that is enough because the modal call returns only once
// the dialog is closed. The template has no size or controls, both of which come with
// WM_INITDIALOG.
void FriendsDialog::Run(HWND owner, window::WindowState& state, HFONT font, UINT dpi) {
    FriendsDialog dialog(state, font, dpi);
    EmptyTemplate shape = {};
    shape.head.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &shape.head, owner, DialogProcedure,
                            reinterpret_cast<LPARAM>(&dialog));
}

// The object's pointer arrives with WM_INITDIALOG and is kept in the dialog's own user slot. A
// message that comes earlier finds null there and is left to the default handling.
INT_PTR CALLBACK FriendsDialog::DialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<FriendsDialog*>(lParam);
        self->m_dialog = dialog;
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    }
    auto* self = reinterpret_cast<FriendsDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (self == nullptr) return FALSE;
    return self->handleMessage(message, wParam, lParam);
}

int FriendsDialog::scaled(int pixels) const {
    // MulDiv rounds to the nearest pixel: 25 at 144 dots per inch is 37.5, which becomes 38.
    return MulDiv(pixels, static_cast<int>(m_dpi), 96);
}

INT_PTR FriendsDialog::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowTextW(m_dialog, WideFromUtf8(window::kFriendsDialogTitle).c_str());
        // The client area's size at the window's scale, centred over the owner.
        RECT frame = {0, 0, scaled(kClientWidth), scaled(kClientHeight)};
        // The frame grows outwards from the client area, so left and top may turn negative; only
        // the differences are used below.
        AdjustWindowRectExForDpi(&frame, static_cast<DWORD>(GetWindowLongPtrW(m_dialog, GWL_STYLE)), FALSE,
                                 static_cast<DWORD>(GetWindowLongPtrW(m_dialog, GWL_EXSTYLE)), m_dpi);
        const int width = frame.right - frame.left;
        const int height = frame.bottom - frame.top;
        RECT owner;
        GetWindowRect(GetWindow(m_dialog, GW_OWNER), &owner);
        SetWindowPos(m_dialog, nullptr, owner.left + (owner.right - owner.left - width) / 2,
                     owner.top + (owner.bottom - owner.top - height) / 2, width, height, SWP_NOZORDER);
        // The controls come before addView, since from then on a change of the state may call
        // fillList, which needs the list. This first fill finds nothing selected and so selects
        // nothing.
        createControls();
        m_state.addView(this);
        fillList();
        // The first friend is selected, so that «Убрать» and Delete work at once.
        if (!m_entries.empty()) {
            selectItem(0);
            EnableWindow(m_remove, TRUE);
        }
        SetFocus(m_entries.empty() ? m_name : m_list);
        // The focus is set here.
        return FALSE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kRemoveId: removeSelected(); return TRUE;
        case kAddId: addTyped(); return TRUE;
        // The close button, Escape and the caption's close box all arrive as this command.
        case IDCANCEL: EndDialog(m_dialog, IDCANCEL); return TRUE;
        default: return FALSE;
        }
    case WM_NOTIFY: {
        const auto& notice = *reinterpret_cast<const NMHDR*>(lParam);
        if (notice.hwndFrom != m_list) return FALSE;
        // Comes for a lost selection as well as a new one, whether made by the user or by
        // selectItem.
        if (notice.code == LVN_ITEMCHANGED) EnableWindow(m_remove, selectedItem() >= 0);
        if (notice.code == LVN_KEYDOWN && reinterpret_cast<const NMLVKEYDOWN&>(notice).wVKey == VK_DELETE)
            removeSelected();
        return TRUE;
    }
    // The state must forget the dialog here, while the object still lives, or it would go on
    // telling a closed one.
    case WM_DESTROY: m_state.removeView(this); return FALSE;
    default: return FALSE;
    }
}

void FriendsDialog::createControls() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    // Takes places and sizes at 96 dots per inch and scales them itself. The order of the calls is
    // also the order in which Tab visits the controls.
    const auto make = [&](DWORD extended, const wchar_t* type, const std::string& text, DWORD style, int id, int x,
                          int y, int width, int height) {
        const HWND control = CreateWindowExW(extended, type, WideFromUtf8(text).c_str(), WS_CHILD | WS_VISIBLE | style,
                                             scaled(x), scaled(y), scaled(width), scaled(height), m_dialog,
                                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
        return control;
    };
    const int inner = kClientWidth - 2 * kMargin;
    const int buttonX = kClientWidth - kMargin - kButtonWidth;
    int y = kMargin;
    m_list = make(WS_EX_CLIENTEDGE, WC_LISTVIEWW, {},
                  WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER, kListId, kMargin, y,
                  inner, kListHeight);
    ListView_SetExtendedListViewStyle(m_list, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    const std::string captions[] = {window::kFriendNameColumn, window::kFriendSeenColumn};
    RECT listClient;
    GetClientRect(m_list, &listClient);
    // The second column leaves room for the vertical scroll bar, so that a long list needs no
    // horizontal one: a client width of 360 with a bar of 17 gives 360 - 200 - 17 = 143.
    const int widths[] = {scaled(kNameColumnWidth),
                          std::max(0, static_cast<int>(listClient.right) - scaled(kNameColumnWidth) -
                                          GetSystemMetricsForDpi(SM_CXVSCROLL, m_dpi))};
    for (int column = 0; column < 2; ++column) {
        std::wstring caption = WideFromUtf8(captions[column]);
        LVCOLUMNW spec = {};
        spec.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        spec.pszText = caption.data();
        spec.cx = widths[column];
        spec.iSubItem = column;
        ListView_InsertColumn(m_list, column, &spec);
    }
    y += kListHeight + kMargin;
    m_remove = make(0, WC_BUTTONW, window::kRemoveButtonText, WS_TABSTOP | BS_PUSHBUTTON | WS_DISABLED, kRemoveId,
                    buttonX, y, kButtonWidth, kButtonHeight);
    y += kButtonHeight + kMargin;
    // The label goes before the box, so that the box is known by its text.
    make(0, WC_STATICW, window::kFriendNameColumn, SS_LEFT, kNameLabelId, kMargin, y + 3, kLabelWidth, kEditHeight - 3);
    // The box ends one margin before the button: 282 - 8 - 48 = 226 wide, from 48 to 274.
    m_name = make(WS_EX_CLIENTEDGE, WC_EDITW, {}, WS_TABSTOP | ES_AUTOHSCROLL, kNameId, kMargin + kLabelWidth, y,
                  buttonX - kMargin - (kMargin + kLabelWidth), kEditHeight);
    // Two pixels taller than the box, the button starts one pixel higher to stay centred on it.
    make(0, WC_BUTTONW, window::kAddButtonText, WS_TABSTOP | BS_DEFPUSHBUTTON, kAddId, buttonX, y - 1, kButtonWidth,
         kButtonHeight);
    // Makes Enter in the name box send kAddId.
    SendMessageW(m_dialog, DM_SETDEFID, kAddId, 0);
    y += kButtonHeight + 2;
    // Without SS_NOPREFIX an ampersand in the reason would be taken as a shortcut mark.
    m_reason = make(0, WC_STATICW, {}, SS_LEFT | SS_NOPREFIX, kReasonId, kMargin, y, inner, kEditHeight);
    make(0, WC_BUTTONW, window::kCloseButtonText, WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL, buttonX,
         kClientHeight - kMargin - kButtonHeight, kButtonWidth, kButtonHeight);
}

// Lists the state's friends again, keeping the selected friend selected, or the place of one removed.
void FriendsDialog::fillList() {
    // The selection must be read before m_entries is replaced and the list emptied; items and
    // entries share their indexes.
    const int place = selectedItem();
    const std::string keep =
        place >= 0 && static_cast<std::size_t>(place) < m_entries.size() ? m_entries[place].name1251 : std::string();

    m_entries = m_state.friendEntries();
    // Drawing is off while the rows are replaced, and has to be turned on again before the list is
    // invalidated below.
    SendMessageW(m_list, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(m_list);
    // With five friends and the third removed, place 2 now holds the former fourth; with the fifth
    // removed, min(4, 3) picks the new last one.
    int select = -1;
    for (std::size_t index = 0; index < m_entries.size(); ++index) {
        const int item = static_cast<int>(index);
        std::wstring name = WideFromUtf8(m_entries[index].name);
        std::wstring seen = WideFromUtf8(m_entries[index].seen);
        LVITEMW row = {};
        row.mask = LVIF_TEXT;
        row.iItem = item;
        row.pszText = name.data();
        ListView_InsertItem(m_list, &row);
        ListView_SetItemText(m_list, item, 1, seen.data());
        if (!keep.empty() && m_entries[index].name1251 == keep) select = item;
    }
    // A removed friend's place goes to the next one, or to the last.
    if (select < 0 && place >= 0 && !m_entries.empty())
        select = std::min(place, static_cast<int>(m_entries.size()) - 1);
    SendMessageW(m_list, WM_SETREDRAW, TRUE, 0);
    if (select >= 0) selectItem(select);
    InvalidateRect(m_list, nullptr, TRUE);
    // An emptied list leaves select at -1, which turns the button off.
    EnableWindow(m_remove, select >= 0);
}

void FriendsDialog::selectItem(int item) {
    // Item -1 stands for all items: the old selection and focus marks go first.
    ListView_SetItemState(m_list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetItemState(m_list, item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(m_list, item, FALSE);
}

int FriendsDialog::selectedItem() const {
    // Before createControls there is no list, and -1 means no selection.
    return m_list != nullptr ? ListView_GetNextItem(m_list, -1, LVNI_SELECTED) : -1;
}

void FriendsDialog::removeSelected() {
    const int item = selectedItem();
    // Delete may be pressed with nothing selected.
    if (item < 0 || static_cast<std::size_t>(item) >= m_entries.size()) return;
    showReason({});
    // The state tells this dialog of the change, which lists the friends again.
    const std::string name1251 = m_entries[static_cast<std::size_t>(item)].name1251;
    // Passes a copy of the name, because the refill this causes replaces m_entries.
    m_state.removeFriend(name1251);
    // Removing the last friend disables the button just pressed, and a disabled control would
    // leave the keyboard without a place.
    if (GetFocus() == nullptr || !IsWindowEnabled(GetFocus())) SetFocus(m_list);
}

void FriendsDialog::addTyped() {
    const std::string typed = Utf8FromWide(WindowText(m_name));
    // An empty reason means the friend was added.
    const std::string reason = m_state.addFriendNamed(typed);
    showReason(reason);
    if (!reason.empty()) {
        SetFocus(m_name);
        // The refused name is selected whole, so that typing replaces it.
        SendMessageW(m_name, EM_SETSEL, 0, -1);
        return;
    }
    SetWindowTextW(m_name, L"");
    // The state has told this dialog, which lists the friends again; the one added is selected.
    for (std::size_t index = 0; index < m_entries.size(); ++index)
        if (m_entries[index].name == typed) selectItem(static_cast<int>(index));
    SetFocus(m_name);
}

void FriendsDialog::showReason(const std::string& utf8) {
    SetWindowTextW(m_reason, WideFromUtf8(utf8).c_str());
}

// Called by the state, also in the middle of removeSelected and addTyped, so both must expect
// m_entries to be new afterwards.
void FriendsDialog::friendsChanged() {
    fillList();
}

} // namespace varkon::win

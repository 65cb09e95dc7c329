// SPDX-License-Identifier: MIT
#include "win32/main_window.h"

#include "core/list/column_widths.h"
#include "core/list/columns.h"
#include "core/window/window_layout.h"
#include "core/window/window_placement.h"
#include "win32/error_box.h"
#include "win32/friends_dialog.h"
#include "win32/resource_ids.h"
#include "win32/wide_text.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <iterator>
#include <utility>
#include <variant>

namespace varkon::win {
namespace {

using window::kPanelHeight;

// The font's height at 96 dots per inch.
constexpr int kFontHeight = -11;

constexpr const wchar_t* kWindowClass = L"VarkonStatusWindow";

// The menu's commands and the controls' identifiers.
enum : UINT { kRefreshStopCommand = 1, kExitCommand = 2, kCountItem = 3 };
// The count item's place on the menu bar, after «Обновить/Остановить» and «Выход».
constexpr int kCountItemPosition = 2;
enum : int { kEditId = 10, kListId = 11, kStatusBarId = 12 };
// The friends' commands: the menu «Друзья», its choices of interval one after the other, and the list's menu (its
// row's mark, and «Сортировать по» with the columns one after the other).
enum : UINT {
    kOnlyFriendsCommand = 20,
    kFriendListCommand = 21,
    kNoticesCommand = 22,
    kRefreshChoiceCommand = 30,
    kFriendRowCommand = 40,
    kSortByCommand = 50
};
constexpr UINT kRefreshChoiceCount = static_cast<UINT>(std::size(window::WindowState::kRefreshMinutes));
// The timer of the refresh on an interval, and the notification area icon's message.
constexpr UINT_PTR kRefreshTimer = 1;
constexpr UINT kNoticeIconMessage = WM_APP + 1;

// A modal box or menu of the window is open while this lives: a timed refresh waits for it.
class ModalScope {
public:
    explicit ModalScope(window::WindowState& state) : m_state(state) { m_state.modalOpened(); }
    ~ModalScope() { m_state.modalClosed(); }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

private:
    window::WindowState& m_state;
};

// The narrowest client area at 96 dots per inch: five columns of 64 pixels; and the room the menu bar
// needs beyond its items' own widths.
constexpr int kMinimumClientWidth = 320;
constexpr int kMenuSlack = 8;

COLORREF ColourRef(list::Rgb colour) {
    return RGB(colour.red, colour.green, colour.blue);
}

list::Rgb RgbOf(COLORREF colour) {
    return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)), L'\0');
    if (!text.empty()) GetWindowTextW(window, text.data(), static_cast<int>(text.size()) + 1);
    return text;
}

HICON ProgramIcon(HINSTANCE instance, int widthMetric, int heightMetric) {
    const int width = GetSystemMetrics(widthMetric);
    const int height = GetSystemMetrics(heightMetric);
    if (auto* icon = static_cast<HICON>(
            LoadImageW(instance, MAKEINTRESOURCEW(VARKON_ICON_ID), IMAGE_ICON, width, height, LR_DEFAULTCOLOR)))
        return icon;
    return LoadIconW(nullptr, IDI_APPLICATION);
}

} // namespace

MainWindow::MainWindow(fetch::Endpoint server, std::function<std::string()> friendsFolder, std::wstring settingsKey)
    : m_friendsFolder(std::move(friendsFolder)), m_settings(std::move(settingsKey)),
      m_machine(std::move(server), m_connection, *this) {
    m_connection.setEventSink(&m_machine);
    m_state.addView(this);
    takeColours();
    if (!m_connection.isReady()) {
        m_creationError = GetLastError();
        return;
    }

    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // The program's icon at the sizes the system asks for; the system's when the program file has none.
    windowClass.hIcon = ProgramIcon(instance, SM_CXICON, SM_CYICON);
    windowClass.hIconSm = ProgramIcon(instance, SM_CXSMICON, SM_CYSMICON);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    // A class left registered by an earlier window of this process is the same class.
    if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        m_creationError = GetLastError();
        return;
    }

    m_menu = CreateMenu();
    AppendMenuW(m_menu, MF_STRING, kRefreshStopCommand, WideFromUtf8(window::kRefreshStopText).c_str());
    AppendMenuW(m_menu, MF_STRING, kExitCommand, WideFromUtf8(window::kExitText).c_str());
    AppendMenuW(m_menu, MF_STRING | MF_GRAYED, kCountItem, L"0");
    appendFriendsMenu();

    // The stored size at the primary monitor's scale, centred on its work area.
    POINT origin = {0, 0};
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &monitor);
    m_dpi = GetDpiForSystem();
    const RECT area = monitor.rcWork;
    const window::ScreenRect frame =
        window::PlacedWindow({area.left, area.top, area.right - area.left, area.bottom - area.top},
                             scaled(window::kWindowWidth), scaled(window::kWindowHeight));
    m_window =
        CreateWindowExW(0, kWindowClass, WideFromUtf8(window::kCaption).c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                        frame.left, frame.top, frame.width, frame.height, nullptr, m_menu, instance, this);
    if (m_window == nullptr) {
        m_creationError = GetLastError();
        // A menu not yet given to a window is the program's to destroy.
        DestroyMenu(m_menu);
        m_menu = nullptr;
        return;
    }
    m_notices = std::make_unique<FriendNotices>(m_window, kNoticeIconMessage);
}

MainWindow::~MainWindow() {
    // After WM_NCDESTROY the handle is already gone and nulled.
    if (m_window != nullptr) DestroyWindow(m_window);
    if (m_font != nullptr) DeleteObject(m_font);
    if (m_boldFont != nullptr) DeleteObject(m_boldFont);
}

LRESULT CALLBACK MainWindow::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->m_window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // The window's last message: the object forgets the handle and the controls that went with it.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->m_window = self->m_edit = self->m_list = self->m_statusBar = nullptr;
        self->m_menu = nullptr;
        self->m_focus = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return self->handleMessage(message, wParam, lParam);
}

LRESULT MainWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_notices != nullptr && m_notices->taskbarCreated(message)) return 0;
    switch (message) {
    case WM_CREATE:
        m_dpi = GetDpiForWindow(m_window);
        createControls();
        return 0;
    case WM_SIZE: layOut(); return 0;
    case WM_DPICHANGED: {
        m_dpi = HIWORD(wParam);
        applyFont();
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(m_window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        layOut();
        return 0;
    }
    case WM_ACTIVATE:
        // Answered here rather than by DefWindowProc, which would focus the window itself: the control that
        // had the focus when the window was left gets it back, unless the window is minimised.
        if (LOWORD(wParam) == WA_INACTIVE) {
            const HWND focus = GetFocus();
            if (focus != nullptr && IsChild(m_window, focus)) m_focus = focus;
        } else if (HIWORD(wParam) == 0) {
            restoreFocus();
        }
        return 0;
    case WM_SETFOCUS: restoreFocus(); return 0;
    case WM_GETMINMAXINFO: {
        auto& limits = *reinterpret_cast<MINMAXINFO*>(lParam);
        const SIZE smallest = minimumSize();
        limits.ptMinTrackSize = {smallest.cx, smallest.cy};
        return 0;
    }
    case WM_COMMAND:
        if (lParam == 0 && LOWORD(wParam) == kRefreshStopCommand) {
            refreshOrStop();
            return 0;
        }
        if (lParam == 0 && LOWORD(wParam) == kExitCommand) {
            askToExit();
            return 0;
        }
        if (lParam == 0 && friendsCommand(LOWORD(wParam))) return 0;
        if (reinterpret_cast<HWND>(lParam) == m_edit && HIWORD(wParam) == EN_CHANGE)
            m_state.setFilterText(Utf8FromWide(WindowText(m_edit)));
        return 0;
    case WM_NOTIFY: {
        auto& notice = *reinterpret_cast<NMHDR*>(lParam);
        if (notice.hwndFrom == m_list) return handleListNotice(notice);
        return 0;
    }
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
        // Only top-level windows hear of these; the common controls take them from their parent.
        for (HWND control : {m_edit, m_list, m_statusBar})
            if (control != nullptr) SendMessageW(control, message, wParam, lParam);
        takeColours();
        // A changed scroll bar or font size changes what fits.
        if (message == WM_SETTINGCHANGE) layOut();
        if (m_list != nullptr) InvalidateRect(m_list, nullptr, TRUE);
        return 0;
    case WM_THEMECHANGED:
        takeColours();
        if (m_list != nullptr) InvalidateRect(m_list, nullptr, TRUE);
        return 0;
    case WM_INITMENU:
        // Every choice of the friends is made in a menu: the stored ones come first.
        startFriends();
        return 0;
    case WM_CONTEXTMENU:
        if (reinterpret_cast<HWND>(wParam) != m_list) return DefWindowProcW(m_window, message, wParam, lParam);
        showRowMenu(lParam);
        return 0;
    case WM_TIMER:
        if (wParam == kRefreshTimer) refreshTimerFired();
        return 0;
    case kNoticeIconMessage:
        if (FriendNotices::AsksForWindow(lParam)) raise();
        return 0;
    case WM_DESTROY:
        // No more of the fetch's actions: nothing is processed or shown from here on.
        m_shutDown = true;
        KillTimer(m_window, kRefreshTimer);
        if (m_notices != nullptr) m_notices->remove();
        m_accessibleNames.clear();
        m_machine.handle(fetch::event::GiveUp{});
        PostQuitMessage(0);
        return 0;
    default: return DefWindowProcW(m_window, message, wParam, lParam);
    }
}

void MainWindow::createControls() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    m_edit = CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDITW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0,
                             0, 0, m_window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), instance, nullptr);
    m_list = CreateWindowExW(
        WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_EDITLABELS, 0, 0, 0, 0,
        m_window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), instance, nullptr);
    ListView_SetExtendedListViewStyle(m_list, LVS_EX_DOUBLEBUFFER);
    for (int column = 0; column < list::kColumnCount; ++column) {
        std::wstring caption = WideFromUtf8(list::kColumns[static_cast<std::size_t>(column)].caption);
        LVCOLUMNW spec = {};
        spec.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        spec.pszText = caption.data();
        spec.iSubItem = column;
        ListView_InsertColumn(m_list, column, &spec);
    }
    m_statusBar =
        CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, m_window,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStatusBarId)), instance, nullptr);
    SendMessageW(m_statusBar, SB_SIMPLE, TRUE, 0);
    m_accessibleNames.name(m_edit, window::kFilterBoxName, window::kFilterBoxDescription);
    m_accessibleNames.name(m_list, window::kListName, window::kListDescription);
    m_accessibleNames.name(m_statusBar, window::kStatusBarName, window::kStatusBarDescription);
    applyFont();
    m_focus = m_list;
}

void MainWindow::applyFont() {
    const HFONT previous = m_font;
    m_font = CreateFontW(MulDiv(kFontHeight, static_cast<int>(m_dpi), 96), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                         DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                         DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
    for (HWND control : {m_edit, m_list, m_statusBar})
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), TRUE);
    if (previous != nullptr) DeleteObject(previous);
    // The friends' rows: the same font in bold.
    LOGFONTW bold = {};
    GetObjectW(m_font, sizeof bold, &bold);
    bold.lfWeight = FW_BOLD;
    const HFONT previousBold = m_boldFont;
    m_boldFont = CreateFontIndirectW(&bold);
    if (previousBold != nullptr) DeleteObject(previousBold);
}

int MainWindow::scaled(int pixels) const {
    return MulDiv(pixels, static_cast<int>(m_dpi), 96);
}

void MainWindow::layOut() {
    if (m_list == nullptr) return;
    RECT client;
    GetClientRect(m_window, &client);
    SendMessageW(m_statusBar, WM_SIZE, 0, 0);
    RECT bar;
    GetWindowRect(m_statusBar, &bar);
    const int barHeight = bar.bottom - bar.top;
    const int panel = scaled(kPanelHeight);
    MoveWindow(m_edit, 0, 0, client.right, panel, TRUE);
    MoveWindow(m_list, 0, panel, client.right, std::max(0, static_cast<int>(client.bottom) - panel - barHeight), TRUE);
    fitColumns();
}

void MainWindow::restoreFocus() {
    if (m_window == nullptr) return;
    SetFocus(m_focus != nullptr && IsWindow(m_focus) && IsChild(m_window, m_focus) ? m_focus : m_list);
}

void MainWindow::takeColours() {
    m_colours = list::RowColoursFor(RgbOf(GetSysColor(COLOR_WINDOW)), RgbOf(GetSysColor(COLOR_WINDOWTEXT)));
}

// The menu bar on one line, the filter box, the header and three rows of the list, and the status bar.
SIZE MainWindow::minimumSize() const {
    RECT client = {0, 0, scaled(kMinimumClientWidth), 0};
    if (m_list != nullptr) {
        // The header and three rows, with the row's height as the list measures it: the difference between its
        // figures for two rows and for one (whether or not its figure counts the header), and the list's frame.
        const int row = HIWORD(ListView_ApproximateViewRect(m_list, -1, -1, 2)) -
                        HIWORD(ListView_ApproximateViewRect(m_list, -1, -1, 1));
        RECT header = {};
        GetWindowRect(ListView_GetHeader(m_list), &header);
        RECT outer;
        RECT inner;
        GetWindowRect(m_list, &outer);
        GetClientRect(m_list, &inner);
        const int frame = (outer.bottom - outer.top) - inner.bottom;
        RECT bar;
        GetWindowRect(m_statusBar, &bar);
        client.bottom = scaled(kPanelHeight) + (header.bottom - header.top) + 3 * row + frame + (bar.bottom - bar.top);
        // The menu's items side by side, as measured on the bar.
        int menuWidth = 0;
        for (int item = 0, count = GetMenuItemCount(m_menu); item < count; ++item) {
            RECT rect;
            if (GetMenuItemRect(m_window, m_menu, static_cast<UINT>(item), &rect)) menuWidth += rect.right - rect.left;
        }
        client.right = std::max<LONG>(client.right, menuWidth + scaled(kMenuSlack));
    }
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(m_window, GWL_STYLE));
    const auto extended = static_cast<DWORD>(GetWindowLongPtrW(m_window, GWL_EXSTYLE));
    AdjustWindowRectExForDpi(&client, style, TRUE, extended, m_dpi);
    return {client.right - client.left, client.bottom - client.top};
}

// The columns share the width the list has beside its vertical scroll bar, whether or not the bar shows, so
// that filling the list never makes the columns wider than the list.
void MainWindow::fitColumns() {
    RECT client;
    GetClientRect(m_list, &client);
    int width = client.right;
    if ((GetWindowLongPtrW(m_list, GWL_STYLE) & WS_VSCROLL) == 0) width -= GetSystemMetricsForDpi(SM_CXVSCROLL, m_dpi);
    const auto widths = list::ColumnWidths(std::max(width, 0));
    for (int column = 0; column < list::kColumnCount; ++column)
        ListView_SetColumnWidth(m_list, column, widths[static_cast<std::size_t>(column)]);
}

bool MainWindow::preTranslate(MSG& message) {
    if (m_shutDown || m_window == nullptr) return false;
    if (message.hwnd != m_window && !IsChild(m_window, message.hwnd)) return false;
    const HWND labelEditor = ListView_GetEditControl(m_list);
    // F5 with Alt, or while the window is active with no control focused, comes as a system key.
    if ((message.message == WM_KEYUP || message.message == WM_SYSKEYUP) && message.wParam == VK_F5) {
        refreshOrStop();
        return false;
    }
    if (message.hwnd == labelEditor && labelEditor != nullptr) return false;
    if (message.message == WM_KEYDOWN && message.wParam == VK_TAB) {
        SetFocus(GetFocus() == m_edit ? m_list : m_edit);
        return true;
    }
    if (message.message == WM_CHAR) return handleTypedCharacter(message);
    return false;
}

bool MainWindow::handleTypedCharacter(const MSG& message) {
    const auto unit = static_cast<char16_t>(message.wParam);
    const window::TypedKey typed =
        m_state.typed(GetFocus() == m_edit ? window::FocusPlace::FilterBox : window::FocusPlace::Elsewhere, unit);
    if (!typed.startsFilter) return typed.swallowed;
    SetFocus(m_edit);
    const std::wstring text = WideFromUtf8(typed.filterText);
    if (WindowText(m_edit) != text) SetWindowTextW(m_edit, text.c_str());
    const auto end = static_cast<LPARAM>(text.size());
    SendMessageW(m_edit, EM_SETSEL, static_cast<WPARAM>(end), end);
    // A printable character still reaches the control that had the focus (the list's type-ahead).
    return typed.swallowed;
}

LRESULT MainWindow::handleListNotice(NMHDR& notice) {
    switch (notice.code) {
    case LVN_GETDISPINFOW: {
        LVITEMW& item = reinterpret_cast<NMLVDISPINFOW&>(notice).item;
        if ((item.mask & LVIF_TEXT) != 0 && item.iItem >= 0 && static_cast<std::size_t>(item.iItem) < rowCount() &&
            list::IsColumn(item.iSubItem))
            Write1251AsWide(m_state.rows().cellText(static_cast<std::size_t>(item.iItem), item.iSubItem), item.pszText,
                            static_cast<std::size_t>(std::max(item.cchTextMax, 0)));
        return 0;
    }
    case NM_CUSTOMDRAW: return customDraw(reinterpret_cast<NMLVCUSTOMDRAW&>(notice));
    case LVN_COLUMNCLICK: sortByColumn(reinterpret_cast<NMLISTVIEW&>(notice).iSubItem); return 0;
    case LVN_ODFINDITEMW: return findTyped(reinterpret_cast<NMLVFINDITEMW&>(notice));
    case LVN_BEGINLABELEDITW: return FALSE;
    case LVN_ENDLABELEDITW: {
        const LVITEMW& item = reinterpret_cast<NMLVDISPINFOW&>(notice).item;
        if (item.pszText == nullptr || item.iItem < 0 || static_cast<std::size_t>(item.iItem) >= rowCount())
            return FALSE;
        m_state.editCaption(static_cast<std::size_t>(item.iItem), Utf8FromWide(item.pszText));
        return TRUE;
    }
    default: return 0;
    }
}

// Each cell takes its row's shade, except the first cell of the selected row while the list has the focus,
// which keeps the system's highlight as the list view draws it without custom colours.
LRESULT MainWindow::customDraw(NMLVCUSTOMDRAW& draw) {
    switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
        shadeCell(draw);
        const LRESULT cells = draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT ? CDRF_NOTIFYSUBITEMDRAW : 0;
        // With no friend listed the list draws as it always did; otherwise every row gets its font.
        if (!m_state.hasFriends()) return cells | CDRF_DODEFAULT;
        SelectObject(draw.nmcd.hdc, m_state.isFriendRow(draw.nmcd.dwItemSpec) ? m_boldFont : m_font);
        return cells | CDRF_NEWFONT;
    }
    default: return CDRF_DODEFAULT;
    }
}

void MainWindow::shadeCell(NMLVCUSTOMDRAW& draw) const {
    const auto row = static_cast<int>(draw.nmcd.dwItemSpec);
    const bool highlighted = draw.iSubItem == 0 && GetFocus() == m_list &&
                             ListView_GetItemState(m_list, row, LVIS_SELECTED) == LVIS_SELECTED;
    if (highlighted) {
        draw.clrTextBk = GetSysColor(COLOR_HIGHLIGHT);
        draw.clrText = GetSysColor(COLOR_HIGHLIGHTTEXT);
        return;
    }
    draw.clrTextBk = ColourRef(row % 2 == 1 ? m_colours.odd : m_colours.even);
    draw.clrText = ColourRef(m_colours.text);
}

// The list's type-ahead, by the window state's rule.
int MainWindow::findTyped(const NMLVFINDITEMW& find) const {
    if ((find.lvfi.flags & (LVFI_STRING | LVFI_PARTIAL)) == 0 || find.lvfi.psz == nullptr) return -1;
    const std::size_t start = find.iStart >= 0 ? static_cast<std::size_t>(find.iStart) : 0;
    const auto row = m_state.rows().findTyped(Utf8FromWide(find.lvfi.psz), start);
    return row ? static_cast<int>(*row) : -1;
}

void MainWindow::refreshOrStop() {
    m_machine.handle(fetch::event::RefreshOrStop{});
}

void MainWindow::askToExit() {
    const std::wstring question = WideFromUtf8(window::kExitQuestion);
    const std::wstring title = WideFromUtf8(window::kExitQuestionTitle);
    int answer = IDNO;
    {
        const ModalScope modal(m_state);
        answer = MessageBoxW(m_window, question.c_str(), title.c_str(), MB_YESNO | MB_ICONQUESTION | MB_APPLMODAL);
    }
    if (answer == IDYES) DestroyWindow(m_window);
}

// The selected and the focused row lose their marks one by one: clearing "every row" costs a pass over all of them.
void MainWindow::clearSelection() {
    for (const int row : {selectedRow(), ListView_GetNextItem(m_list, -1, LVNI_FOCUSED)})
        if (row >= 0) ListView_SetItemState(m_list, row, 0, LVIS_SELECTED | LVIS_FOCUSED);
}

// The list keeps the count of selected rows; looking for the selected row may go through every row before it.
int MainWindow::selectedRow() const {
    return ListView_GetSelectedCount(m_list) > 0 ? ListView_GetNextItem(m_list, -1, LVNI_SELECTED) : -1;
}

void MainWindow::rowsAboutToChange(window::RowChange change) {
    m_selectedPlayer.reset();
    if (change != window::RowChange::Reorder) return;
    const int selected = selectedRow();
    if (selected >= 0) m_selectedPlayer = m_state.rows().player(static_cast<std::size_t>(selected));
}

// The list is invalidated once a change, and only its rows: the header above them stays as it was. A refill tells
// the list its new item count only when the count moved. The rows draw their own background; the list's erasing of
// the background is asked for only below the last row.
void MainWindow::rowsChanged(window::RowChange change) {
    clearSelection();
    const auto count = static_cast<int>(rowCount());
    if (change == window::RowChange::Refill && ListView_GetItemCount(m_list) != count)
        ListView_SetItemCountEx(m_list, count, LVSICF_NOINVALIDATEALL);
    if (change == window::RowChange::Reorder && m_selectedPlayer) {
        // A sort keeps the selected player selected, wherever the player's row went.
        if (const auto row = m_state.rows().rowOf(*m_selectedPlayer)) {
            const int moved = static_cast<int>(*row);
            ListView_SetItemState(m_list, moved, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        }
        m_selectedPlayer.reset();
    }
    RECT rows;
    GetClientRect(m_list, &rows);
    RECT header;
    if (GetWindowRect(ListView_GetHeader(m_list), &header))
        rows.top = std::min(rows.bottom, header.bottom - header.top);
    InvalidateRect(m_list, &rows, FALSE);
    // Below the last row, where rows may have gone, the background is erased.
    RECT last = {};
    last.left = LVIR_BOUNDS;
    if (count > 0 && ListView_GetItemRect(m_list, count - 1, &last, LVIR_BOUNDS))
        rows.top = std::max(rows.top, last.bottom);
    if (rows.top < rows.bottom) InvalidateRect(m_list, &rows, TRUE);
    // A screen reader reads the list again: its rows are others, or in another order.
    NotifyWinEvent(EVENT_OBJECT_REORDER, m_list, OBJID_CLIENT, CHILDID_SELF);
}

void MainWindow::sortByColumn(int column) {
    m_state.sortBy(column);
}

void MainWindow::statusChanged(const std::string& utf8) {
    if (m_shutDown) return;
    SendMessageW(m_statusBar, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(WideFromUtf8(utf8).c_str()));
}

// Only the count item is drawn again, at once, when its width stays; when the width changes, so do the places of
// the items after it, which are drawn again too; and when that changes the bar's lines the whole frame is laid out
// again (DrawMenuBar). The count's digits are taken to be of one width, as in the system's menu fonts; a font where
// they are not is caught by the item's new place. A window not on the screen is laid out when it is shown.
void MainWindow::countChanged(const std::string& utf8) {
    std::wstring count = WideFromUtf8(utf8);
    MENUITEMINFOW item = {};
    item.cbSize = sizeof item;
    item.fMask = MIIM_STRING;
    item.dwTypeData = count.data();
    const MenuBarPlaces before = menuBarPlaces();
    SetMenuItemInfoW(m_menu, kCountItem, FALSE, &item);
    const bool sameLength = count.size() == m_countLength;
    m_countLength = count.size();
    // The count item's new name, for a screen reader: a menu bar's items are its children from 1 on.
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, m_window, OBJID_MENU, static_cast<LONG>(kCountItemPosition + 1));
    if (!before.shown) {
        DrawMenuBar(m_window);
        return;
    }
    const RECT fromCount = {before.count.left, before.bar.top, before.bar.right, before.bar.bottom};
    redrawMenuBarPart(sameLength ? before.count : fromCount);
    const MenuBarPlaces after = menuBarPlaces();
    if (!after.shown || after.lines != before.lines)
        DrawMenuBar(m_window);
    else if (sameLength && after.count.right - after.count.left != before.count.right - before.count.left)
        redrawMenuBarPart(fromCount);
}

// The menu bar as the system last laid it out, in screen coordinates.
MainWindow::MenuBarPlaces MainWindow::menuBarPlaces() const {
    MenuBarPlaces places;
    MENUBARINFO bar = {};
    bar.cbSize = sizeof bar;
    if (m_window == nullptr || !IsWindowVisible(m_window) || IsIconic(m_window) ||
        !GetMenuBarInfo(m_window, OBJID_MENU, 0, &bar) ||
        !GetMenuItemRect(m_window, m_menu, kCountItemPosition, &places.count) || IsRectEmpty(&places.count))
        return places;
    places.bar = bar.rcBar;
    // The bar's lines: the items' distinct tops, which follow one another from left to right and top to bottom.
    std::optional<LONG> top;
    for (int position = 0, items = GetMenuItemCount(m_menu); position < items; ++position) {
        RECT rect;
        if (GetMenuItemRect(m_window, m_menu, static_cast<UINT>(position), &rect) && rect.top != top) {
            top = rect.top;
            ++places.lines;
        }
    }
    places.shown = true;
    return places;
}

// Draws the part of the menu bar in screenRect again before returning: the nonclient area is invalidated and
// painted through WM_NCPAINT, the client area and the controls are not touched.
void MainWindow::redrawMenuBarPart(RECT screenRect) {
    MapWindowPoints(nullptr, m_window, reinterpret_cast<POINT*>(&screenRect), 2);
    RedrawWindow(m_window, &screenRect, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW | RDW_NOCHILDREN);
}

void MainWindow::sortIndicatorChanged(int column) {
    const HWND header = ListView_GetHeader(m_list);
    for (int item = 0; item < list::kColumnCount; ++item) {
        HDITEMW spec = {};
        spec.mask = HDI_FORMAT;
        if (!Header_GetItem(header, item, &spec)) continue;
        spec.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (item == column) spec.fmt |= HDF_SORTUP;
        Header_SetItem(header, item, &spec);
    }
}

void MainWindow::reportError(const std::string& utf8) {
    if (m_shutDown) return;
    ShowErrorBox(m_window, utf8);
}

// The friends.

void MainWindow::appendFriendsMenu() {
    m_friendsMenu = CreatePopupMenu();
    m_refreshMenu = CreatePopupMenu();
    AppendMenuW(m_friendsMenu, MF_STRING, kOnlyFriendsCommand, WideFromUtf8(window::kOnlyFriendsText).c_str());
    AppendMenuW(m_friendsMenu, MF_STRING, kFriendListCommand, WideFromUtf8(window::kFriendListText).c_str());
    for (UINT choice = 0; choice < kRefreshChoiceCount; ++choice)
        AppendMenuW(m_refreshMenu, MF_STRING, kRefreshChoiceCommand + choice,
                    WideFromUtf8(window::RefreshChoiceText(window::WindowState::kRefreshMinutes[choice])).c_str());
    AppendMenuW(m_friendsMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(m_refreshMenu),
                WideFromUtf8(window::kRefreshEveryText).c_str());
    AppendMenuW(m_friendsMenu, MF_STRING, kNoticesCommand, WideFromUtf8(window::kFriendNoticesText).c_str());
    AppendMenuW(m_menu, MF_POPUP, reinterpret_cast<UINT_PTR>(m_friendsMenu),
                WideFromUtf8(window::kFriendsMenuText).c_str());
}

// The stored choices, then the friends book, each told to the views as it comes.
void MainWindow::startFriends() {
    if (m_window == nullptr || m_shutDown || m_friendsStarted) return;
    m_friendsStarted = true;
    if (m_friendsFolder) m_friendBook = friends::FriendBook(m_friendsFolder());
    const FriendChoices stored = m_settings.read();
    if (stored.refreshMinutes) m_state.setRefreshMinutes(*stored.refreshMinutes);
    if (stored.onlyFriends) m_state.setOnlyFriends(*stored.onlyFriends);
    if (stored.notices) m_state.setNotices(*stored.notices);
    m_state.loadFriends();
}

bool MainWindow::friendsCommand(UINT command) {
    if (command == kOnlyFriendsCommand) {
        m_state.setOnlyFriends(!m_state.onlyFriends());
    } else if (command == kNoticesCommand) {
        m_state.setNotices(!m_state.noticesOn());
    } else if (command >= kRefreshChoiceCommand && command < kRefreshChoiceCommand + kRefreshChoiceCount) {
        m_state.setRefreshMinutes(window::WindowState::kRefreshMinutes[command - kRefreshChoiceCommand]);
    } else if (command == kFriendListCommand) {
        showFriendsDialog();
        return true;
    } else {
        return false;
    }
    saveChoices();
    return true;
}

void MainWindow::saveChoices() {
    m_settings.write({m_state.refreshMinutes(), m_state.onlyFriends(), m_state.noticesOn()});
}

// The list's menu: at the mouse, or under the selected row's name from the keyboard (lParam -1). Over a row it
// marks or unmarks the row's player; everywhere it sorts by a column as a click on the column's header does.
void MainWindow::showRowMenu(LPARAM at) {
    // Which rows are friends is known once the friends have started.
    startFriends();
    int row = -1;
    POINT point = {GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    if (at == -1) {
        row = selectedRow();
        RECT place = {};
        if (row >= 0) {
            ListView_EnsureVisible(m_list, row, FALSE);
            place.left = LVIR_LABEL;
            ListView_GetItemRect(m_list, row, &place, LVIR_LABEL);
        } else {
            // No row selected: under the header.
            GetWindowRect(ListView_GetHeader(m_list), &place);
            MapWindowPoints(nullptr, m_list, reinterpret_cast<POINT*>(&place), 2);
        }
        point = {place.left, place.bottom};
        ClientToScreen(m_list, &point);
    } else {
        LVHITTESTINFO hit = {};
        hit.pt = point;
        ScreenToClient(m_list, &hit.pt);
        row = ListView_SubItemHitTest(m_list, &hit);
        if (row >= 0) {
            clearSelection();
            ListView_SetItemState(m_list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        }
    }
    const bool onRow = row >= 0 && static_cast<std::size_t>(row) < rowCount();
    const auto index = static_cast<std::size_t>(std::max(row, 0));
    const bool isFriend = onRow && m_state.isFriendRow(index);
    const std::string name = onRow ? std::string(m_state.rows().table()[m_state.rows().player(index)].name) : "";

    const HMENU menu = CreatePopupMenu();
    if (onRow)
        AppendMenuW(menu, MF_STRING, kFriendRowCommand,
                    WideFromUtf8(isFriend ? window::kRemoveFriendText : window::kAddFriendText).c_str());
    const HMENU sortBy = CreatePopupMenu();
    for (const list::ColumnSpec& column : list::kColumns) {
        const int id = static_cast<int>(column.id);
        AppendMenuW(sortBy, MF_STRING | (m_state.sortIndicator() == id ? MF_CHECKED : 0),
                    kSortByCommand + static_cast<UINT>(id), WideFromUtf8(column.caption).c_str());
    }
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sortBy), WideFromUtf8(window::kSortByText).c_str());
    const UINT align = GetSystemMetrics(SM_MENUDROPALIGNMENT) != 0 ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
    UINT chosen = 0;
    {
        const ModalScope modal(m_state);
        chosen = static_cast<UINT>(TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_TOPALIGN | align,
                                                    point.x, point.y, m_window, nullptr));
    }
    // The submenu goes with its menu.
    DestroyMenu(menu);
    if (chosen >= kSortByCommand && chosen < kSortByCommand + list::kColumnCount) {
        sortByColumn(static_cast<int>(chosen - kSortByCommand));
        return;
    }
    // A fetch that ended while the menu was open may have put another player on that row: then nothing is changed.
    if (chosen != kFriendRowCommand || !onRow || index >= rowCount() ||
        m_state.rows().table()[m_state.rows().player(index)].name != name)
        return;
    m_state.setFriendRow(index, !isFriend);
}

void MainWindow::showFriendsDialog() {
    const ModalScope modal(m_state);
    FriendsDialog::Run(m_window, m_state, m_font, m_dpi);
}

// The timer waits as long as the state says a timed refresh is away; with no interval chosen it is off.
void MainWindow::armRefreshTimer() {
    if (m_window == nullptr || m_shutDown) return;
    const auto wait = m_state.untilRefresh();
    if (!wait) {
        KillTimer(m_window, kRefreshTimer);
        return;
    }
    const auto milliseconds = std::clamp<long long>(wait->count(), USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    SetTimer(m_window, kRefreshTimer, static_cast<UINT>(milliseconds), nullptr);
}

void MainWindow::refreshTimerFired() {
    KillTimer(m_window, kRefreshTimer);
    if (m_state.refreshDue()) {
        m_machine.handle(fetch::event::TimedRefresh{window::WindowState::kTimedFetchTimeout});
        // A refresh the machine did not start is looked at again a second later, not at once.
        if (m_state.refreshDue()) {
            SetTimer(m_window, kRefreshTimer, 1000, nullptr);
            return;
        }
    }
    armRefreshTimer();
}

// The window comes to the front, restored when minimised: the user chose the notice or its icon.
void MainWindow::raise() {
    if (IsIconic(m_window)) ShowWindow(m_window, SW_RESTORE);
    SetForegroundWindow(m_window);
}

void MainWindow::friendsChanged() {
    if (m_window == nullptr || m_shutDown) return;
    CheckMenuItem(m_friendsMenu, kOnlyFriendsCommand, MF_BYCOMMAND | (m_state.onlyFriends() ? MF_CHECKED : 0));
    CheckMenuItem(m_friendsMenu, kNoticesCommand, MF_BYCOMMAND | (m_state.noticesOn() ? MF_CHECKED : 0));
    const auto* minutes = std::find(std::begin(window::WindowState::kRefreshMinutes),
                                    std::end(window::WindowState::kRefreshMinutes), m_state.refreshMinutes());
    const auto chosen = static_cast<UINT>(minutes - std::begin(window::WindowState::kRefreshMinutes));
    if (chosen < kRefreshChoiceCount)
        CheckMenuRadioItem(m_refreshMenu, kRefreshChoiceCommand, kRefreshChoiceCommand + kRefreshChoiceCount - 1,
                           kRefreshChoiceCommand + chosen, MF_BYCOMMAND);
    if (m_notices != nullptr) m_notices->setWanted(m_state.noticesOn() && m_state.hasFriends());
    // Which rows are in bold may have changed; an empty list has none to draw again.
    if (rowCount() > 0) InvalidateRect(m_list, nullptr, FALSE);
    armRefreshTimer();
}

void MainWindow::friendsCameOnline(const std::string& utf8) {
    if (m_shutDown || m_notices == nullptr) return;
    m_notices->announce(window::kNoticeTitle, utf8);
}

window::ShownPlace MainWindow::shownPlace() const {
    if (m_list == nullptr || rowCount() == 0) return {};
    window::ShownPlace place;
    const int selected = selectedRow();
    if (selected >= 0) place.selected = static_cast<std::size_t>(selected);
    place.top = static_cast<std::size_t>(std::max(ListView_GetTopIndex(m_list), 0));
    return place;
}

// The same players selected and at the top as before the refresh, when they are still shown.
void MainWindow::restorePlace(const window::ShownPlace& place) {
    if (m_list == nullptr) return;
    if (place.selected && *place.selected < rowCount()) {
        const int row = static_cast<int>(*place.selected);
        ListView_SetItemState(m_list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        ListView_SetSelectionMark(m_list, row);
    }
    if (place.top && *place.top < rowCount()) {
        RECT first = {};
        first.left = LVIR_BOUNDS;
        if (ListView_GetItemRect(m_list, 0, &first, LVIR_BOUNDS)) {
            // The list view scrolls its report view by whole rows, given in pixels.
            const int rows = static_cast<int>(*place.top) - ListView_GetTopIndex(m_list);
            ListView_Scroll(m_list, 0, rows * (first.bottom - first.top));
        }
    }
}

void MainWindow::carryOut(const fetch::FetchAction& action) {
    m_state.carryOut(action);
    // The interval counts from the end of the last fetch.
    if (std::holds_alternative<fetch::action::FetchEnded>(action)) armRefreshTimer();
}

} // namespace varkon::win

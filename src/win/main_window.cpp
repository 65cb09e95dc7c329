// SPDX-License-Identifier: MIT
#include "win/main_window.h"

#include "errorbox/error_box_rules.h"
#include "list/column_widths.h"
#include "list/columns.h"
#include "players/page_parser.h"
#include "text/codepage1251.h"
#include "win/wide_text.h"
#include "window/window_layout.h"
#include "window/window_placement.h"

#include <commctrl.h>

#include <algorithm>
#include <type_traits>
#include <utility>
#include <variant>

namespace varkon::win {
namespace {

using window::kPanelHeight;

// The font's height at 96 dots per inch.
constexpr int kFontHeight = -11;

// Registration and creation must use the same name, or CreateWindowExW finds no class.
constexpr const wchar_t* kWindowClass = L"VarkonStatusWindow";

// The menu's commands and the controls' identifiers.
enum : UINT { kRefreshStopCommand = 1, kExitCommand = 2, kCountItem = 3 };
// These are handed over at creation in the menu parameter, which for a child window holds its
// identifier. The message handlers tell the controls apart by window handle instead.
enum : int { kEditId = 10, kListId = 11, kStatusBarId = 12 };

COLORREF ColourRef(list::Rgb colour) {
    return RGB(colour.red, colour.green, colour.blue);
}

list::Rgb RgbOf(COLORREF colour) {
    return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

std::wstring WindowText(HWND window) {
    // The reported length leaves out the terminating null, while the call below wants the buffer
    // size with it. For "abc" the string has 3 characters and 4 is passed, the null landing on the
    // string's own terminator.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)), L'\0');
    if (!text.empty()) GetWindowTextW(window, text.data(), static_cast<int>(text.size()) + 1);
    return text;
}

// The error box's caption: the program file's name, as the error box rules make it.
std::wstring ErrorCaption() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring_view file(path, length);
    // "C:\Games\status.exe" is cut to "status.exe"; a path without a slash is kept whole. The view
    // points into path, so it must be used before the function returns.
    const auto slash = file.find_last_of(L"\\/");
    if (slash != std::wstring_view::npos) file.remove_prefix(slash + 1);
    return WideFromUtf8(errorbox::ErrorBoxCaption(Utf8FromWide(file)));
}

} // namespace

// Ties the machine and the connection into a loop: the machine's actions arrive in carryOut, which
// passes connection actions on, and the connection's events go back to the machine. The sink is
// set first, before anything can start a fetch. The window is created last, because messages
// arrive during its creation and need the colours, the menu and the scale.
MainWindow::MainWindow(fetch::Endpoint server) : m_machine(std::move(server), *this) {
    m_connection.setEventSink(&m_machine);
    m_colours = list::RowColoursFor(RgbOf(GetSysColor(COLOR_WINDOW)), RgbOf(GetSysColor(COLOR_WINDOWTEXT)));

    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    // A system colour given in place of a brush has to be its index plus one, so that index 0 is
    // not mistaken for no brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);

    m_menu = CreateMenu();
    AppendMenuW(m_menu, MF_STRING, kRefreshStopCommand, WideFromUtf8(window::kRefreshStopText).c_str());
    AppendMenuW(m_menu, MF_STRING, kExitCommand, WideFromUtf8(window::kExitText).c_str());
    AppendMenuW(m_menu, MF_STRING | MF_GRAYED, kCountItem, L"0");

    // The stored size at the primary monitor's scale, centred on its work area.
    POINT origin = {0, 0};
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &monitor);
    // No window exists yet to ask, and scaled() below depends on this value. WM_CREATE replaces it
    // with the scale of the window itself.
    m_dpi = GetDpiForSystem();
    const RECT area = monitor.rcWork;
    // The work area comes as edges and is passed on as a position and a size: a left edge of 60
    // and a right edge of 1920 give a width of 1860.
    const window::ScreenRect frame =
        window::PlacedWindow({area.left, area.top, area.right - area.left, area.bottom - area.top},
                             scaled(window::kWindowWidth), scaled(window::kWindowHeight));
    // The last argument carries this object to WM_NCCREATE, which is handled before the call
    // returns.
    m_window =
        CreateWindowExW(0, kWindowClass, WideFromUtf8(window::kCaption).c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                        frame.left, frame.top, frame.width, frame.height, nullptr, m_menu, instance, this);
}

// The window goes before the font, because its controls draw with that font as long as they exist.
MainWindow::~MainWindow() {
    if (m_window != nullptr) DestroyWindow(m_window);
    if (m_font != nullptr) DeleteObject(m_font);
}

// Finds the object behind a window handle. WM_NCCREATE stores the pointer and also sets m_window,
// since WM_CREATE and WM_SIZE use that member before CreateWindowExW has returned. Messages that
// come earlier find no pointer and get the default treatment.
LRESULT CALLBACK MainWindow::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->m_window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    return self->handleMessage(message, wParam, lParam);
}

LRESULT MainWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        m_dpi = GetDpiForWindow(m_window);
        createControls();
        return 0;
    case WM_SIZE: layOut(); return 0;
    case WM_DPICHANGED: {
        // The new scale must be stored before the font is made and the layout done, as both
        // compute from it. The font comes before the layout because it can change the status bar's
        // height.
        m_dpi = HIWORD(wParam);
        applyFont();
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(m_window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        // Called directly because moving the window to a rectangle of the same size brings no
        // WM_SIZE.
        layOut();
        return 0;
    }
    case WM_ACTIVATE:
        // The control that had the focus gets it back when the window is activated again.
        if (LOWORD(wParam) == WA_INACTIVE) m_focus = GetFocus();
        return 0;
    // The window keeps no focus for itself. The remembered control may have been destroyed
    // meanwhile, as a name editor in the list is, and then the list takes the focus.
    case WM_SETFOCUS: SetFocus(m_focus != nullptr && IsWindow(m_focus) ? m_focus : m_list); return 0;
    case WM_COMMAND:
        // A zero lParam marks a menu command; a notice from a control carries the control's handle
        // there.
        if (lParam == 0 && LOWORD(wParam) == kRefreshStopCommand) {
            refreshOrStop();
            return 0;
        }
        if (lParam == 0 && LOWORD(wParam) == kExitCommand) {
            askToExit();
            return 0;
        }
        // Reached both when the user edits the filter and when handleTypedCharacter sets its text,
        // so the rows follow the box in either case.
        if (reinterpret_cast<HWND>(lParam) == m_edit && HIWORD(wParam) == EN_CHANGE) applyFilter();
        return 0;
    case WM_NOTIFY: {
        auto& notice = *reinterpret_cast<NMHDR*>(lParam);
        if (notice.hwndFrom == m_list) return handleListNotice(notice);
        return 0;
    }
    case WM_SYSCOLORCHANGE:
    case WM_THEMECHANGED:
        // The row colours are derived from the system's and held in m_colours, so they have to be
        // worked out again before the list is repainted.
        m_colours = list::RowColoursFor(RgbOf(GetSysColor(COLOR_WINDOW)), RgbOf(GetSysColor(COLOR_WINDOWTEXT)));
        InvalidateRect(m_list, nullptr, TRUE);
        return 0;
    // The window has a single timer, so its number need not be checked. It keeps firing until the
    // machine asks for StopTimer.
    case WM_TIMER: m_machine.handle(fetch::event::TimedOut{}); return 0;
    case WM_DESTROY:
        // No more of the fetch's actions: nothing is processed or shown from here on.
        m_shutDown = true;
        // The flag above comes first because the machine may answer this event with actions
        // through carryOut, and the status line and the error box must already be silent by then.
        m_machine.handle(fetch::event::GiveUp{});
        PostQuitMessage(0);
        return 0;
    default: return DefWindowProcW(m_window, message, wParam, lParam);
    }
}

// Runs inside WM_CREATE. The controls are made with no size, as layOut places them on WM_SIZE, and
// the font is applied only once all three exist.
void MainWindow::createControls() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    m_edit = CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDITW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0,
                             0, 0, m_window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), instance, nullptr);
    // With LVS_OWNERDATA the list stores only a row count and asks for texts through
    // LVN_GETDISPINFOW, so m_rows stays the single copy of the data.
    m_list = CreateWindowExW(
        WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_EDITLABELS, 0, 0, 0, 0,
        m_window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), instance, nullptr);
    ListView_SetExtendedListViewStyle(m_list, LVS_EX_DOUBLEBUFFER);
    for (int column = 0; column < list::kColumnCount; ++column) {
        // The column structure wants a writable pointer, hence a local copy that outlives the
        // insert call.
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
    // Simple mode shows one text across the whole bar; showStatusText writes to that part through
    // SB_SIMPLEID.
    SendMessageW(m_statusBar, SB_SIMPLE, TRUE, 0);
    applyFont();
    m_focus = m_list;
}

// Makes the font for the current m_dpi, so the height of -11 becomes -22 at 192 dots per inch. The
// negative sign asks for character height without internal leading.
void MainWindow::applyFont() {
    const HFONT previous = m_font;
    m_font = CreateFontW(MulDiv(kFontHeight, static_cast<int>(m_dpi), 96), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                         DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                         DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
    for (HWND control : {m_edit, m_list, m_statusBar})
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), TRUE);
    // Deleted only now that no control uses it any more.
    if (previous != nullptr) DeleteObject(previous);
}

// Turns a length at 96 dots per inch into one at the window's scale, rounded: 10 becomes 15 at
// 144.
int MainWindow::scaled(int pixels) const {
    return MulDiv(pixels, static_cast<int>(m_dpi), 96);
}

void MainWindow::layOut() {
    if (m_list == nullptr) return;
    RECT client;
    GetClientRect(m_window, &client);
    // The status bar places and sizes itself on this message, so its height may be read only
    // afterwards.
    SendMessageW(m_statusBar, WM_SIZE, 0, 0);
    RECT bar;
    GetWindowRect(m_statusBar, &bar);
    const int barHeight = bar.bottom - bar.top;
    const int panel = scaled(kPanelHeight);
    MoveWindow(m_edit, 0, 0, client.right, panel, TRUE);
    // The list takes what the panel and the bar leave: 400 less 25 and 20 gives 355. A very small
    // window would give a negative height, which is raised to 0.
    MoveWindow(m_list, 0, panel, client.right, std::max(0, static_cast<int>(client.bottom) - panel - barHeight), TRUE);
    fitColumns();
}

// Must follow each resize of the list, because the widths are computed from its client width,
// which excludes a visible vertical scroll bar.
void MainWindow::fitColumns() {
    RECT client;
    GetClientRect(m_list, &client);
    const auto widths = list::ColumnWidths(client.right);
    for (int column = 0; column < list::kColumnCount; ++column)
        ListView_SetColumnWidth(m_list, column, widths[static_cast<std::size_t>(column)]);
}

// Sees a message before its control does, which lets the keys work wherever the focus is. True
// means that the message is used up, false that it goes on to its control.
bool MainWindow::preTranslate(MSG& message) {
    if (m_shutDown || m_window == nullptr) return false;
    if (message.hwnd != m_window && !IsChild(m_window, message.hwnd)) return false;
    const HWND labelEditor = ListView_GetEditControl(m_list);
    // Acting on the release gives one command per press, since a held key repeats only its
    // key-down message. The test stands before the one for the name editor, so F5 works while a
    // name is being edited too.
    if (message.message == WM_KEYUP && message.wParam == VK_F5) {
        refreshOrStop();
        return false;
    }
    // While a name is edited in the list, Tab and typed characters belong to its editor and must
    // not reach the filter.
    if (message.hwnd == labelEditor && labelEditor != nullptr) return false;
    if (message.message == WM_KEYDOWN && message.wParam == VK_TAB) {
        // The filter and the list are the only two stops, so Tab simply swaps them, with Shift or
        // without.
        SetFocus(GetFocus() == m_edit ? m_list : m_edit);
        return true;
    }
    if (message.message == WM_CHAR) return handleTypedCharacter(message);
    return false;
}

// Starts a new filter from a character typed outside the filter box; inside it the box handles
// typing itself. A control character, such as Escape (27), leaves the text empty and so clears the
// filter.
bool MainWindow::handleTypedCharacter(const MSG& message) {
    const auto typed = static_cast<wchar_t>(message.wParam);
    if (GetFocus() == m_edit) return false;
    // A character beyond the Basic Multilingual Plane comes as two messages: the filter takes it whole.
    if (IS_HIGH_SURROGATE(typed)) {
        m_highSurrogate = typed;
        return true;
    }
    SetFocus(m_edit);
    const bool control = typed < 32;
    std::wstring text;
    if (!control) {
        // The two halves are joined in order: D83D, kept from the message before, and DE00 make
        // one character of two units.
        if (IS_LOW_SURROGATE(typed) && m_highSurrogate != 0) text += m_highSurrogate;
        text += typed;
    }
    m_highSurrogate = 0;
    // Setting the text raises EN_CHANGE and refills the list, so an unchanged text is not set
    // again.
    if (WindowText(m_edit) != text) SetWindowTextW(m_edit, text.c_str());
    const auto end = static_cast<LPARAM>(text.size());
    // An equal start and end select nothing and put the caret after the text, so that the next
    // character is appended.
    SendMessageW(m_edit, EM_SETSEL, static_cast<WPARAM>(end), end);
    // A printable character still reaches the control that had the focus (the list's type-ahead).
    return control;
}

// Answers the list's questions from m_rows. The meaning of the result depends on the notice: FALSE
// for LVN_BEGINLABELEDITW allows the editing, while TRUE for LVN_ENDLABELEDITW accepts the new
// text.
LRESULT MainWindow::handleListNotice(NMHDR& notice) {
    switch (notice.code) {
    case LVN_GETDISPINFOW: {
        LVITEMW& item = reinterpret_cast<NMLVDISPINFOW&>(notice).item;
        if ((item.mask & LVIF_TEXT) != 0 && item.iItem >= 0 && static_cast<std::size_t>(item.iItem) < m_rows.size() &&
            list::IsColumn(item.iSubItem))
            Write1251AsWide(m_rows.cellText(static_cast<std::size_t>(item.iItem), item.iSubItem), item.pszText,
                            static_cast<std::size_t>(std::max(item.cchTextMax, 0)));
        return 0;
    }
    case NM_CUSTOMDRAW: return customDraw(reinterpret_cast<NMLVCUSTOMDRAW&>(notice));
    case LVN_COLUMNCLICK: sortByColumn(reinterpret_cast<NMLISTVIEW&>(notice).iSubItem); return 0;
    case LVN_ODFINDITEMW: return findTyped(reinterpret_cast<NMLVFINDITEMW&>(notice));
    case LVN_BEGINLABELEDITW: return FALSE;
    case LVN_ENDLABELEDITW: {
        const LVITEMW& item = reinterpret_cast<NMLVDISPINFOW&>(notice).item;
        // A null text means that the user cancelled the edit.
        if (item.pszText == nullptr || item.iItem < 0 || static_cast<std::size_t>(item.iItem) >= m_rows.size())
            return FALSE;
        m_rows.editCaption(static_cast<std::size_t>(item.iItem), text::Utf8ToCp1251(Utf8FromWide(item.pszText)));
        return TRUE;
    }
    default: return 0;
    }
}

LRESULT MainWindow::customDraw(NMLVCUSTOMDRAW& draw) {
    switch (draw.nmcd.dwDrawStage) {
    // Without this answer the list sends no notice per row, and the colours below would not be
    // set.
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
        // Rows count from 0, so the first row gets the even colour and the second the odd one.
        draw.clrTextBk = ColourRef(draw.nmcd.dwItemSpec % 2 == 1 ? m_colours.odd : m_colours.even);
        draw.clrText = ColourRef(m_colours.text);
        return CDRF_DODEFAULT;
    default: return CDRF_DODEFAULT;
    }
}

// The list's type-ahead: the first row from the start row on (wrapping round) whose shown name begins with the typed text, case aside.
int MainWindow::findTyped(const NMLVFINDITEMW& find) const {
    if ((find.lvfi.flags & (LVFI_STRING | LVFI_PARTIAL)) == 0 || find.lvfi.psz == nullptr || m_rows.size() == 0)
        return -1;
    // A typed character that code page 1251 lacks cannot occur in a stored name, so the search
    // ends without a match.
    const text::Cp1251Encoding typed = text::EncodeCp1251Exactly(Utf8FromWide(find.lvfi.psz));
    if (typed.result != text::Cp1251Encoding::Result::Exact) return -1;
    const std::string prefix = text::LowerCase1251(typed.bytes);
    const std::size_t count = m_rows.size();
    // A start past the end wraps round: 12 in a list of 10 rows becomes 2. The modulo needs the
    // check for an empty list above.
    const std::size_t start = find.iStart >= 0 ? static_cast<std::size_t>(find.iStart) % count : 0;
    for (std::size_t step = 0; step < count; ++step) {
        // Visits each row once: from 8 in a list of 10 the order is 8, 9, 0 and so on to 7.
        const std::size_t row = (start + step) % count;
        const std::string_view name = m_rows.cellText(row, list::NameColumn);
        // One byte is one character in this code page, so the name can be cut at the prefix's
        // length before its case is folded.
        if (name.size() >= prefix.size() && text::LowerCase1251(name.substr(0, prefix.size())) == prefix)
            return static_cast<int>(row);
    }
    return -1;
}

void MainWindow::refreshOrStop() {
    m_machine.handle(fetch::event::RefreshOrStop{});
}

// Only the menu command asks; closing the window by its frame goes through the default handling
// without a question. DestroyWindow runs the WM_DESTROY branch before it returns.
void MainWindow::askToExit() {
    const std::wstring question = WideFromUtf8(window::kExitQuestion);
    const std::wstring title = WideFromUtf8(window::kExitQuestionTitle);
    if (MessageBoxW(m_window, question.c_str(), title.c_str(), MB_YESNO | MB_ICONQUESTION | MB_APPLMODAL) == IDYES)
        DestroyWindow(m_window);
}

// Actions outside the connection are chosen by type at compile time, and a type with no branch
// here is ignored. A starting fetch drops the sort column, so the coming page is not tied to an
// earlier header click.
void MainWindow::carryOut(const fetch::FetchAction& action) {
    if (fetch::IsConnectionAction(action)) {
        m_connection.carryOut(action);
        return;
    }
    std::visit(
        [this](const auto& a) {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, fetch::action::FetchStarting>) {
                m_sortColumn = -1;
            } else if constexpr (std::is_same_v<A, fetch::action::ShowStatus>) {
                showStatusText(a.text);
            } else if constexpr (std::is_same_v<A, fetch::action::HandOverPage>) {
                processPage(a.page);
            } else if constexpr (std::is_same_v<A, fetch::action::ReportError>) {
                reportError(a.text);
            } else if constexpr (std::is_same_v<A, fetch::action::StartTimer>) {
                // SetTimer counts in milliseconds, so a count of 30 becomes 30000. Starting it
                // again under the same number replaces the running timer.
                SetTimer(m_window, 1, static_cast<UINT>(a.after.count() * 1000), nullptr);
            } else if constexpr (std::is_same_v<A, fetch::action::StopTimer>) {
                KillTimer(m_window, 1);
            }
        },
        action);
}

// Read from the box at each use, so no second copy of the filter can fall out of step with it.
list::NameFilter MainWindow::currentFilter() const {
    return list::FilterOfUtf8(Utf8FromWide(WindowText(m_edit)));
}

void MainWindow::applyFilter() {
    fillList(true);
    showCount();
}

void MainWindow::fillList(bool sorted) {
    // A column of -1 stands for no sorting, which is also what m_sortColumn holds until a header
    // is clicked after a fetch starts.
    m_rows.fill(currentFilter(), sorted ? m_sortColumn : -1);
    showRows();
}

// The selected and the focused row lose their marks one by one: clearing "every row" costs a pass over all of them.
void MainWindow::clearSelection() {
    for (const UINT mark : {LVNI_SELECTED, LVNI_FOCUSED}) {
        const int row = ListView_GetNextItem(m_list, -1, mark);
        // Both marks are removed at once, so when one row has both, the second round finds nothing
        // left to do.
        if (row >= 0) ListView_SetItemState(m_list, row, 0, LVIS_SELECTED | LVIS_FOCUSED);
    }
}

// Call after every change of which rows are shown. The list keeps its marks by row number, so an
// old selection would otherwise end up on another player.
void MainWindow::showRows() {
    clearSelection();
    ListView_SetItemCountEx(m_list, static_cast<int>(m_rows.size()), 0);
    InvalidateRect(m_list, nullptr, FALSE);
}

void MainWindow::processPage(const std::string& page) {
    showTable(players::ParsePage(page, &m_rows.tableBlocks()));
}

// The new table is filtered by the present text before it is drawn, and the count is taken last,
// from the filtered rows. The empty text clears the status line.
void MainWindow::showTable(players::PlayerTable&& stats) {
    m_rows.setTable(std::move(stats), currentFilter());
    showRows();
    showStatusText({});
    showCount();
}

// The selection follows the player, not the row number: the player is noted before the sort and
// looked up after it. If player 7 moves from row 2 to row 5, row 5 becomes selected and focused.
void MainWindow::sortByColumn(int column) {
    m_sortColumn = column;
    const int selected = ListView_GetNextItem(m_list, -1, LVNI_SELECTED);
    const std::uint32_t player = selected >= 0 ? m_rows.player(static_cast<std::size_t>(selected)) : 0;
    m_rows.sort(column);
    if (selected >= 0) {
        clearSelection();
        if (const auto row = m_rows.rowOf(player)) {
            const int moved = static_cast<int>(*row);
            ListView_SetItemState(m_list, moved, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        }
    }
    InvalidateRect(m_list, nullptr, FALSE);
}

void MainWindow::showStatusText(const std::string& utf8) {
    if (m_shutDown) return;
    SendMessageW(m_statusBar, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(WideFromUtf8(utf8).c_str()));
}

// Modifying the item replaces its state as well, so the grey flag is given again. A changed menu
// bar is not redrawn until DrawMenuBar is called.
void MainWindow::showCount() {
    const std::wstring count = std::to_wstring(m_rows.size());
    ModifyMenuW(m_menu, kCountItem, MF_BYCOMMAND | MF_STRING | MF_GRAYED, kCountItem, count.c_str());
    DrawMenuBar(m_window);
}

// The box is modal, so the call returns, and the machine's action with it, only when the user has
// closed it.
void MainWindow::reportError(const std::string& utf8) {
    if (m_shutDown) return;
    const std::wstring text = WideFromUtf8(errorbox::ErrorBoxText(utf8));
    const std::wstring caption = ErrorCaption();
    MessageBoxW(m_window, text.c_str(), caption.c_str(), MB_OK | MB_ICONSTOP);
}

} // namespace varkon::win

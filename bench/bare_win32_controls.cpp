// SPDX-License-Identifier: MIT
// A Win32 window with the program's controls and nothing else: the menu bar's items, the filter box, an empty
// owner-data list with its five column captions and the status bar, in the program's stored size, with the common
// controls 6 of the program's manifest. For startup_bench to put beside the bare window and the program under Wine:
// what the controls cost from the start to the first paint, apart from what the program does around them.

#include "core/list/columns.h"
#include "core/window/window_layout.h"
#include "win32/wide_text.h"

#include <windows.h>

#include <commctrl.h>

namespace {

HWND g_edit = nullptr;
HWND g_list = nullptr;
HWND g_status = nullptr;

// The filter box above the list, the status bar below it.
void Lay(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    SendMessageW(g_status, WM_SIZE, 0, 0);
    RECT status;
    GetWindowRect(g_status, &status);
    const int editHeight = 24;
    const int statusHeight = status.bottom - status.top;
    MoveWindow(g_edit, 0, 0, client.right, editHeight, TRUE);
    MoveWindow(g_list, 0, editHeight, client.right, client.bottom - editHeight - statusHeight, TRUE);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SIZE && g_list != nullptr) Lay(window);
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    using varkon::win::WideFromUtf8;
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"BareControlsWindow";
    RegisterClassExW(&windowClass);
    const HMENU menu = CreateMenu();
    AppendMenuW(menu, MF_STRING, 1, WideFromUtf8(varkon::window::kRefreshStopText).c_str());
    AppendMenuW(menu, MF_STRING, 2, WideFromUtf8(varkon::window::kExitText).c_str());
    AppendMenuW(menu, MF_STRING | MF_GRAYED, 3, L"0");
    const HWND window = CreateWindowExW(0, L"BareControlsWindow", L"", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                        CW_USEDEFAULT, CW_USEDEFAULT, varkon::window::kWindowWidth,
                                        varkon::window::kWindowHeight, nullptr, menu, instance, nullptr);
    g_edit = CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDITW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0,
                             0, 0, window, nullptr, instance, nullptr);
    g_list = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL, 0, 0, 0,
                             0, window, nullptr, instance, nullptr);
    ListView_SetExtendedListViewStyle(g_list, LVS_EX_DOUBLEBUFFER);
    for (int column = 0; column < varkon::list::kColumnCount; ++column) {
        std::wstring caption = WideFromUtf8(varkon::list::kColumns[static_cast<std::size_t>(column)].caption);
        LVCOLUMNW spec = {};
        spec.mask = LVCF_TEXT | LVCF_WIDTH;
        spec.pszText = caption.data();
        spec.cx = 100;
        ListView_InsertColumn(g_list, column, &spec);
    }
    g_status = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, window,
                               nullptr, instance, nullptr);
    Lay(window);
    ShowWindow(window, show);
    UpdateWindow(window);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

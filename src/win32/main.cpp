// SPDX-License-Identifier: MIT
#include "core/errorbox/error_box_rules.h"
#include "core/fetch/endpoint.h"
#include "core/platform/user_files.h"
#include "win32/main_window.h"
#include "win32/wide_text.h"

#include <windows.h>

#include <commctrl.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    const varkon::fetch::ServerSetting setting = varkon::fetch::StatusServerFromEnvironment();
    if (!setting.server) {
        const std::wstring text = varkon::win::WideFromUtf8(varkon::errorbox::ErrorBoxText(setting.complaint));
        MessageBoxW(nullptr, text.c_str(), L"varkon-status", MB_OK | MB_ICONSTOP);
        return 2;
    }

    varkon::win::MainWindow window(*setting.server, varkon::platform::UserFilesFolder(),
                                   varkon::win::WindowSettings::kKey);
    if (window.handle() == nullptr) return 1;
    ShowWindow(window.handle(), show);
    UpdateWindow(window.handle());

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (window.preTranslate(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

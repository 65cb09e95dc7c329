// SPDX-License-Identifier: MIT
#include "core/fetch/endpoint.h"
#include "core/platform/user_files.h"
#include "win32/error_box.h"
#include "win32/main_window.h"
#include "win32/system_message.h"

#include <windows.h>

#include <commctrl.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    const varkon::fetch::ServerSetting setting = varkon::fetch::StatusServerFromEnvironment();
    if (!setting.server) {
        varkon::win::ShowErrorBox(nullptr, setting.boxText);
        return 2;
    }

    varkon::win::MainWindow window(*setting.server, varkon::platform::UserFilesFolder(),
                                   varkon::win::WindowSettings::kKey);
    if (window.handle() == nullptr) {
        // The system's own words for why the window could not be made, or its code when it has none.
        const DWORD code = window.creationError();
        const std::string message = varkon::win::SystemMessage(code);
        varkon::win::ShowErrorBox(nullptr, message.empty() ? std::to_string(code) : message);
        return 1;
    }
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

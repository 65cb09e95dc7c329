// SPDX-License-Identifier: MIT
#include "core/fetch/endpoint.h"
#include "core/platform/user_files.h"
#include "core/window/start_options.h"
#include "win32/error_box.h"
#include "win32/main_window.h"
#include "win32/start_answer.h"
#include "win32/system_message.h"

#include <windows.h>

#include <commctrl.h>

#include <string>
#include <string_view>
#include <vector>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
    // The command line first, as the Linux window reads it: help, the version and a wrong call open no window.
    using varkon::window::StartCommand;
    const std::vector<std::string> arguments = varkon::win::StartArguments();
    const std::vector<std::string_view> args(arguments.begin(), arguments.end());
    const StartCommand command = varkon::window::ParseStartCommand(args, varkon::window::StartToolkit::Windows);
    switch (command.action) {
    case StartCommand::Action::Help:
        varkon::win::ShowStartAnswer(std::string(varkon::window::StartUsageText(varkon::window::StartToolkit::Windows)),
                                     false);
        return 0;
    case StartCommand::Action::Version: varkon::win::ShowStartAnswer(varkon::window::VersionLine(), false); return 0;
    case StartCommand::Action::UsageError:
        varkon::win::ShowStartAnswer(varkon::window::UsageErrorLine(command), true);
        return 2;
    case StartCommand::Action::Run: break;
    }

    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    const varkon::fetch::ServerSetting setting = varkon::fetch::StatusServerFromEnvironment();
    if (!setting.server) {
        varkon::win::ShowErrorBox(nullptr, setting.boxText);
        return 2;
    }

    varkon::win::MainWindow window(*setting.server, varkon::platform::UserFilesFolder,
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

    // The friends start once the queue is first empty: the first paint is on the screen by then.
    MSG message;
    bool friendsStarted = false;
    while (true) {
        if (!friendsStarted && !PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) {
            window.startFriends();
            friendsStarted = true;
        }
        if (GetMessageW(&message, nullptr, 0, 0) <= 0) break;
        if (window.preTranslate(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

// SPDX-License-Identifier: MIT
#include "core/fetch/endpoint.h"
#include "core/window/start_options.h"
#include "qt/errorbox/error_box.h"
#include "qt/window/main_window.h"
#include "qt/window/qt_translations.h"

#include <QApplication>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    // The command line and the setting are read before the display is opened, so that help,
    // the version, a wrong call and a bad setting need none.
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    using varkon::window::StartCommand;
    const StartCommand command = varkon::window::ParseStartCommand(args, varkon::window::StartToolkit::Qt);
    switch (command.action) {
    case StartCommand::Action::Help:
        std::fputs(varkon::window::StartUsageText(varkon::window::StartToolkit::Qt).data(), stdout);
        return 0;
    case StartCommand::Action::Version: std::fputs(varkon::window::VersionLine().c_str(), stdout); return 0;
    case StartCommand::Action::UsageError:
        std::fputs(varkon::window::UsageErrorLine(command).c_str(), stderr);
        return 2;
    case StartCommand::Action::Run: break;
    }
    const varkon::fetch::ServerSetting setting = varkon::fetch::StatusServerFromEnvironment();
    if (!setting.server) {
        std::fprintf(stderr, "%s\n", setting.complaint.c_str());
        return 2;
    }
    QApplication application(argc, argv);
    // Qt's own texts (Yes, No, OK) in the user's language; English when Qt has no catalogue for it.
    const auto qtTexts = varkon::app::QtTranslations(QLocale::system());
    if (qtTexts) QApplication::installTranslator(qtTexts.get());
    varkon::errorbox::ErrorBox errors;
    varkon::app::MainWindow form(*setting.server, errors);
    form.show();
    return QApplication::exec();
}

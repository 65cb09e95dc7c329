// SPDX-License-Identifier: MIT
#include "app/main_window.h"
#include "app/qt_translations.h"
#include "errorbox/error_box.h"
#include "fetch/endpoint.h"

#include <QApplication>
#include <QLocale>
#include <QTranslator>

#include <cstdio>

int main(int argc, char** argv) {
    // Read before the display is opened, so that a bad setting is reported even without one.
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

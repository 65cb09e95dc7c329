// SPDX-License-Identifier: MIT
#include "qt/window/qt_translations.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace varkon::app {

// Loads the translation file that best fits the locale, for ru_RU trying qtbase_ru_RU before
// qtbase_ru, and gives the caller ownership of the filled translator.
std::unique_ptr<QTranslator> QtTranslations(const QLocale& locale) {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    return translator;
}

} // namespace varkon::app

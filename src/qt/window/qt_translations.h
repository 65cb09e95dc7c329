// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

class QLocale;
class QTranslator;

namespace varkon::app {

// Qt's own catalogue (qtbase_*) for locale from Qt's translations folder, for the texts Qt
// adds to the window (the buttons of the question and error boxes); null when there is none.
std::unique_ptr<QTranslator> QtTranslations(const QLocale& locale);

} // namespace varkon::app

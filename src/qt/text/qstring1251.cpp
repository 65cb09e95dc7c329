// SPDX-License-Identifier: MIT
#include "qt/text/qstring1251.h"

#include "core/text/codepage1251.h"

namespace varkon::text {

// Converts between Windows-1251 bytes and QString by way of UTF-8, passing explicit lengths so
// that an embedded zero byte does not cut the text short.
QString FromCp1251(std::string_view cp1251) {
    const std::string utf8 = Cp1251ToUtf8(cp1251);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string ToCp1251(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return Utf8ToCp1251(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

} // namespace varkon::text

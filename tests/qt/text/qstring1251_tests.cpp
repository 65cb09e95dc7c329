// SPDX-License-Identifier: MIT
#include "qt/text/qstring1251.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using varkon::text::FromCp1251;
using varkon::text::ToCp1251;

struct QtTextCase {
    const char* name;
    // Raw code page bytes, one per character, whereas utf8 holds the same text in a multi-byte
    // encoding.
    std::string cp1251;
    const char* utf8;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// QtTextCase.
void PrintTo(const QtTextCase& c, std::ostream* out) {
    *out << c.name;
}

class QtTextTest : public ::testing::TestWithParam<QtTextCase> {};

TEST_P(QtTextTest, DecodesAndEncodesBack) {
    const QtTextCase& c = GetParam();
    EXPECT_EQ(FromCp1251(c.cp1251), QString::fromUtf8(c.utf8));
    EXPECT_EQ(ToCp1251(QString::fromUtf8(c.utf8)), c.cp1251);
}

// Each name becomes part of a test's name, so it must be unique and alphanumeric. Byte 0x98 has no
// character in Windows-1251; it must map to U+0098 (UTF-8 C2 98) and back.
INSTANTIATE_TEST_SUITE_P(Texts, QtTextTest,
                         ::testing::Values(QtTextCase{"Latin", "Varkon: 300 online", "Varkon: 300 online"},
                                           QtTextCase{"CapitalsAndYo", "\xC2\xC0\xD0 \xB8", "ВАР ё"},
                                           QtTextCase{"MenuItem", "\xC2\xFB\xF5\xEE\xE4", "Выход"},
                                           QtTextCase{"ControlByte98", "\xB8\x98", "ё\xC2\x98"},
                                           QtTextCase{"EuroSign", "\x88", "€"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(QtText, CharactersTheCodePageLacksBecomeQuestionMarks) {
    // The euro sign has a code, 0x88, but the three-byte Chinese character gives one question
    // mark, not three.
    EXPECT_EQ(ToCp1251(QString::fromUtf8("a\xE2\x82\xAC\xE4\xB8\xAD")), "a\x88?");
    EXPECT_EQ(ToCp1251(QString::fromUtf8("日本")), "??");
}

} // namespace

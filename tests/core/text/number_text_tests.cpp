// SPDX-License-Identifier: MIT
#include "core/text/number_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

using varkon::text::DecimalText;
using varkon::text::ParseInt32;
using namespace std::string_view_literals;

// An expected value of nullopt means that the text must be refused. An optional keeps this apart
// from a text that reads as 0, so "0" and "" cannot be confused.
struct IntCase {
    const char* name;
    std::string_view text;
    std::optional<std::int32_t> expected;
};

void PrintTo(const IntCase& c, std::ostream* os) {
    *os << c.name;
}

class IntegerRule : public testing::TestWithParam<IntCase> {};

TEST_P(IntegerRule, ConvertsOrFails) {
    const IntCase& c = GetParam();
    EXPECT_EQ(ParseInt32(c.text), c.expected) << "text '" << c.text << "'";
}

// The page parser's reading, which also tells whether the text is already the value's decimal text, follows the
// same rule.
TEST_P(IntegerRule, ConvertsOrFailsWhenAlsoAskedForTheDecimalText) {
    const IntCase& c = GetParam();
    // Starts as true, so a failed reading passes only if the parser itself sets the flag to false.
    // What the flag says after a success is checked by DecimalTextKnown.
    bool isDecimalText = true;
    EXPECT_EQ(ParseInt32(c.text, isDecimalText), c.expected) << "text '" << c.text << "'";
    if (!c.expected) {
        EXPECT_FALSE(isDecimalText);
    }
}

constexpr std::optional<std::int32_t> kFails = std::nullopt;

// The accepted order is blanks, one sign, a hexadecimal prefix, digits, and then the end of the
// text. 18446744073709551617 is 2^64 + 1 and would pass as 1 if a 64-bit sum were allowed to wrap.
// Hexadecimal digits give a 32-bit pattern: $FFFFFFFF is -1, and a minus before it gives 1;
// negating $80000000 wraps back to INT32_MIN. Leading zeros do not count towards the limit of
// eight digits, so $000000001 is 1, but $0123456789 still has nine after its zero and fails.
const IntCase kIntCases[] = {
    // Decimal digits, blanks and signs.
    {"Plain", "12", 12},
    {"Zero", "0", 0},
    {"LeadingBlank", " 12", 12},
    {"ManyLeadingBlanks", "    -5", -5},
    {"PlusSign", "+7", 7},
    {"PlusZero", "+0", 0},
    {"MinusZero", "-0", 0},
    {"LeadingZeros", "007", 7},
    {"NegativeWithZeros", "-0012", -12},
    {"BlanksThenPlus", "  +3", 3},
    {"Empty", "", kFails},
    {"BlanksOnly", "   ", kFails},
    {"SignOnly", "-", kFails},
    {"PlusOnly", "+", kFails},
    {"BlanksAndSign", "  -", kFails},
    {"TrailingBlank", "12 ", kFails},
    {"BlankAfterSign", "- 1", kFails},
    {"BlankAfterPlus", "+ 1", kFails},
    {"CommaGroup", "1,234", kFails},
    {"BlankGroup", "1 234", kFails},
    {"DecimalPoint", "1.5", kFails},
    {"TwoSigns", "+-1", kFails},
    {"TwoMinus", "--1", kFails},
    {"LeadingTab", "\t12", kFails},
    {"LeadingNoBreakSpace",
     "\xA0"
     "12",
     kFails},
    {"TrailingLetter", "12a", kFails},
    {"Exponent", "1e3", kFails},
    {"EmbeddedNul",
     "1\0"
     "2"sv,
     kFails},
    {"TrailingNul", "12\0"sv, kFails},
    {"Letters", "Karma", kFails},
    // The 32-bit limits, exactly.
    {"MaxInt", "2147483647", INT32_MAX},
    {"MaxIntPlusOne", "2147483648", kFails},
    {"MinInt", "-2147483648", INT32_MIN},
    {"MinIntMinusOne", "-2147483649", kFails},
    {"PlusMinIntMagnitude", "+2147483648", kFails},
    {"AllOnesDecimal", "4294967295", kFails},
    {"WrapsPast64Bits", "18446744073709551617", kFails},
    {"LongOverflow", "99999999999999999999999999", kFails},
    {"MaxIntLeadingZeros", "000000000002147483647", INT32_MAX},
    {"MinIntLeadingZeros", "-000000000002147483648", INT32_MIN},
    // Hexadecimal prefixes.
    {"DollarHex", "$10", 16},
    {"SmallX", "x1f", 31},
    {"CapitalX", "X1F", 31},
    {"ZeroSmallX", "0x10", 16},
    {"ZeroCapitalX", "0X10", 16},
    {"MixedCaseDigits", "$aBcDeF", 0xABCDEF},
    {"HexZero", "$0", 0},
    {"BlanksThenHex", "  $10", 16},
    {"PlusHex", "+$10", 16},
    {"MinusHex", "-$10", -16},
    {"MinusZeroX", "-0x1", -1},
    {"HexAllOnes", "$FFFFFFFF", -1},
    {"HexMinInt", "$80000000", INT32_MIN},
    {"HexMaxInt", "$7FFFFFFF", INT32_MAX},
    {"MinusHexAllOnes", "-$FFFFFFFF", 1},
    {"MinusHexMinInt", "-$80000000", INT32_MIN},
    {"EightDigitsAfterZeros", "$000000001", 1},
    {"ZerosThenAllOnes", "0x00000000FFFFFFFF", -1},
    {"NineSignificantDigits", "$100000000", kFails},
    {"NineDigitsAfterZeros", "$0123456789", kFails},
    {"PrefixOnlyDollar", "$", kFails},
    {"PrefixOnlyZeroX", "0x", kFails},
    {"PrefixOnlyX", "x", kFails},
    {"SignThenPrefixOnly", "-$", kFails},
    {"NonHexDigit", "$1g", kFails},
    {"HexThenBlank", "$10 ", kFails},
    {"BlankAfterPrefix", "$ 10", kFails},
    {"SignAfterPrefix", "$-1", kFails},
    {"SignAfterZeroX", "0x-1", kFails},
    {"DoublePrefix", "$0x10", kFails},
    {"ZeroZeroX", "00x10", kFails},
    {"BlankBetweenSignAndPrefix", "- $10", kFails},
    {"HexDot", "$1.0", kFails},
};

// Both tests of the fixture run over this table, so a new case is checked with and without the
// flag.
INSTANTIATE_TEST_SUITE_P(Texts, IntegerRule, testing::ValuesIn(kIntCases),
                         [](const testing::TestParamInfo<IntCase>& info) { return std::string(info.param.name); });

// The texts here can all be read; the question is whether each is spelled just as DecimalText
// would write its value.
struct KnownTextCase {
    const char* name;
    std::string_view text;
    std::int32_t value;
    bool isDecimalText;
};

void PrintTo(const KnownTextCase& c, std::ostream* os) {
    *os << c.name;
}

class DecimalTextKnown : public testing::TestWithParam<KnownTextCase> {};

TEST_P(DecimalTextKnown, SaysWhetherTheTextIsTheShortestForm) {
    const KnownTextCase& c = GetParam();
    // Begins as the opposite of the answer, so a parser that leaves the flag untouched fails for
    // true and false cases alike.
    bool isDecimalText = !c.isDecimalText;
    EXPECT_EQ(ParseInt32(c.text, isDecimalText), c.value);
    EXPECT_EQ(isDecimalText, c.isDecimalText);
}

// "-0" is not decimal text because its value 0 is written "0". "x10" has decimal digits after its
// prefix, but its value is 16. The cases of nine and ten digits, with "0123456789" between them,
// hold a parser to the same answer on both sides of the length where a 32-bit sum can first
// overflow.
const KnownTextCase kKnownTextCases[] = {
    {"Zero", "0", 0, true},
    {"Digit", "7", 7, true},
    {"Kills", "604", 604, true},
    {"Negative", "-702", -702, true},
    {"NineDigits", "123456789", 123456789, true},
    {"NegativeNineDigits", "-999999999", -999999999, true},
    {"TenDigits", "1234567890", 1234567890, true},
    {"MaxInt", "2147483647", INT32_MAX, true},
    {"MinInt", "-2147483648", INT32_MIN, true},
    {"MinusZero", "-0", 0, false},
    {"LeadingZero", "007", 7, false},
    {"NegativeLeadingZero", "-012", -12, false},
    {"ZeroThenNineDigits", "0123456789", 123456789, false},
    {"PlusSign", "+5", 5, false},
    {"LeadingBlank", " 5", 5, false},
    {"Hex", "$FF", 255, false},
    {"HexOfItsOwnDigits", "x10", 16, false},
};

INSTANTIATE_TEST_SUITE_P(Texts, DecimalTextKnown, testing::ValuesIn(kKnownTextCases),
                         [](const testing::TestParamInfo<KnownTextCase>& info) {
                             return std::string(info.param.name);
                         });

struct DecimalCase {
    const char* name;
    std::int32_t value;
    std::string_view expected;
};

void PrintTo(const DecimalCase& c, std::ostream* os) {
    *os << c.name;
}

class DecimalTextOf : public testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalTextOf, IsShortestForm) {
    const DecimalCase& c = GetParam();
    EXPECT_EQ(DecimalText(c.value), c.expected);
}

TEST_P(DecimalTextOf, ReadsBackByTheIntegerRule) {
    const DecimalCase& c = GetParam();
    // The optional is compared with a plain integer, so a refused text counts as unequal and fails
    // the test.
    EXPECT_EQ(ParseInt32(DecimalText(c.value)), c.value);
}

// MinInt is the hard one: its magnitude 2147483648 does not fit an int32, so a conversion that
// negated the value first would overflow. Ten, Hundred and Million make sure that zeros at the end
// are kept.
const DecimalCase kDecimalCases[] = {
    {"Zero", 0, "0"},
    {"One", 1, "1"},
    {"Seven", 7, "7"},
    {"Ten", 10, "10"},
    {"Hundred", 100, "100"},
    {"Fame", 1500, "1500"},
    {"MinusOne", -1, "-1"},
    {"MinusFive", -5, "-5"},
    {"MinusTwelve", -12, "-12"},
    {"MinusTen", -10, "-10"},
    {"Million", 1000000, "1000000"},
    {"MaxInt", INT32_MAX, "2147483647"},
    {"MinInt", INT32_MIN, "-2147483648"},
};

INSTANTIATE_TEST_SUITE_P(Values, DecimalTextOf, testing::ValuesIn(kDecimalCases),
                         [](const testing::TestParamInfo<DecimalCase>& info) { return std::string(info.param.name); });

} // namespace

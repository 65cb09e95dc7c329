// SPDX-License-Identifier: MIT
#pragma once

#include <ostream>
#include <string>
#include <vector>

// The rows the window and varkon-players must both show for the same filter over one page,
// tests/data/cli-question-mark.raw (its path is VARKON_SAME_ROWS_PAGE). Its players, in page
// order: "Who?", "Ёж?", "Ежевика" and "plain", whose guild is "?".
namespace varkon::reference {

struct SameRowsCase {
    const char* name;
    const char* filter;             // as typed, UTF-8
    std::vector<std::string> names; // the names shown, in page order, UTF-8
};

// The case's name, for the test's readable name in test listings.
inline void PrintTo(const SameRowsCase& c, std::ostream* out) {
    *out << c.name;
}

inline const std::vector<SameRowsCase> kSameRowsCases = {
    {"EmptyShowsAll", "", {"Who?", "Ёж?", "Ежевика", "plain"}},
    {"LatinSmallOWithDiaeresisMatchesNoName", "ö", {}},
    {"HanMatchesNoName", "漢", {}},
    {"CyrillicThenHanMatchesNoName", "Ёж漢", {}},
    {"EuroSignIsInTheCodePage", "€", {}},
    {"QuestionMarkMatchesOnlyQuestionMarks", "?", {"Who?", "Ёж?"}},
    {"CapitalYoIsNotE", "ЁЖ", {"Ёж?"}},
    {"SmallE", "еж", {"Ежевика"}},
    {"LatinCapitals", "WHO", {"Who?"}},
};

} // namespace varkon::reference

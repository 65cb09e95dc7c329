// SPDX-License-Identifier: MIT
#pragma once

#include "core/players/player_table.h"

#include <string>
#include <string_view>

// The page rules done the slow, literal way: 1-based positions, and the front of the working
// text erased for every row, cell and tag. Quadratic, kept only as the reference that the
// linear parser must match byte for byte, in the tests and in the fuzzer.
namespace varkon::reference {

// Tags removed by the literal loop: a "<" through the first ">" after it, until none is left.
std::string LiteralStripTags(std::string text);

// The next cell of row, tags stripped; row loses everything up to and including that "</td>" (4 bytes without one).
std::string LiteralNextCell(std::string& row);

// The first longest line, scanned character by character.
std::string LiteralLongestLine(const std::string& response);

// The player table of a whole response, by the literal steps.
players::PlayerTable LiteralParsePage(std::string_view response);

} // namespace varkon::reference

#pragma once

#include "players/player_table.h"

#include <string_view>

// The page rules done the slow, literal way: 1-based positions, and the front of the working
// text erased for every row, cell and tag. Quadratic, kept only as the fuzzer's reference for
// the linear parser, which must build the same table byte for byte.
namespace varkon::fuzz {

// The player table of a whole response, by the literal steps.
players::Stats LiteralParsePage(std::string_view response);

} // namespace varkon::fuzz

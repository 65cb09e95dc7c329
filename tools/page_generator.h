// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Realistic status pages for tests, fuzz seeds and benchmarks. The output depends only
// on the arguments: the same call gives the same bytes on every machine and compiler.
namespace varkon::tools {

inline constexpr std::uint32_t kDefaultPageSeed = 20061215;

// A whole HTTP/1.0 status response in Windows-1251 whose longest line is the player table: a title row,
// exactly `players` rows the page rules keep, and a few rows they drop (one per 37 players).
std::string GenerateStatusPage(std::size_t players, std::uint32_t seed = kDefaultPageSeed);

} // namespace varkon::tools

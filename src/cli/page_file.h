// SPDX-License-Identifier: MIT
#pragma once

#include "core/players/table_allocator.h"

#include <cstddef>
#include <string>
#include <vector>

namespace varkon::cli {

// The most bytes a saved response may have: the same bound as a fetched answer.
inline constexpr std::size_t kMaxPageFileBytes = std::size_t(256) << 20;

// The bytes of a saved response, or why they could not be read. The bytes are in the table's large blocks: a
// page of a million players is then read with a few dozen page faults instead of tens of thousands.
struct PageFile {
    bool ok = false;
    std::vector<char, players::TableAllocator<char>> bytes;
    std::string error; // the reason, e.g. "No such file or directory"
};

// Reads a whole file as bytes ("-" reads standard input), at most maxBytes of it: a longer input or an empty one is an error and gives no bytes.
PageFile ReadPageFile(const std::string& path, std::size_t maxBytes = kMaxPageFileBytes);

// The name of a --page value in messages: "standard input" for "-", else the path itself.
std::string PageFileName(const std::string& path);

} // namespace varkon::cli

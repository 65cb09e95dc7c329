#pragma once

#include <string>

namespace varkon::cli {

// The bytes of a saved response, or why they could not be read.
struct PageFile {
    bool ok = false;
    std::string bytes;
    std::string error; // the reason, e.g. "No such file or directory"
};

// Reads a whole file as bytes; "-" reads standard input to its end.
PageFile ReadPageFile(const std::string& path);

} // namespace varkon::cli

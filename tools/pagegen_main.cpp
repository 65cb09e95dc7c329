// SPDX-License-Identifier: MIT
// varkon-pagegen: writes a generated status response to standard output or a file.
#include "page_generator.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr const char* kUsage = "usage: varkon-pagegen [--players N] [--seed S] [--output FILE]\n"
                               "Writes a status page response (HTTP/1.0, Windows-1251) with N players (default 300).\n";

template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
    // from_chars takes no leading blank or plus sign and reports a number too large for the type
    // as an error. Comparing the end pointer also refuses trailing text, such as the x in "12x".
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

} // namespace

int main(int argc, char** argv) {
    std::size_t players = 300;
    std::uint32_t seed = varkon::tools::kDefaultPageSeed;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        const bool known = arg == "--players" || arg == "--seed" || arg == "--output";
        // Every option that gets this far needs a value, so one at the very end of the line is
        // refused like an unknown one.
        if (!known || i + 1 >= argc) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        const std::string_view value = argv[++i];
        // The last branch assigns the name and then yields whether it has any text. An empty name
        // is refused because further down it stands for standard output.
        const bool ok = arg == "--players" ? ParseNumber(value, players)
                        : arg == "--seed"  ? ParseNumber(value, seed)
                                           : (output = value, !output.empty());
        if (!ok) {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }

    const std::string page = varkon::tools::GenerateStatusPage(players, seed);
    // Binary mode keeps the page's own CR LF line ends from being translated.
    std::FILE* file = output.empty() ? stdout : std::fopen(output.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "varkon-pagegen: %s: %s\n", output.c_str(), std::strerror(errno));
        return 1;
    }
    const bool written = std::fwrite(page.data(), 1, page.size(), file) == page.size();
    // Buffered bytes may fail only when they are flushed, so this result counts as much as that of
    // fwrite. It is worked out before the test below, so the file is closed even after a short
    // write.
    const bool closed = file == stdout ? std::fflush(file) == 0 : std::fclose(file) == 0;
    if (!written || !closed) {
        std::fprintf(stderr, "varkon-pagegen: %s: %s\n", output.empty() ? "standard output" : output.c_str(),
                     std::strerror(errno));
        return 1;
    }
    return 0;
}

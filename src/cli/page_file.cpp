// SPDX-License-Identifier: MIT
#include "cli/page_file.h"

#include "core/platform/platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace varkon::cli {
namespace {

std::string SizeText(std::size_t bytes) {
    constexpr std::size_t kMiB = std::size_t(1) << 20;
    return bytes % kMiB == 0 ? std::to_string(bytes / kMiB) + " MiB" : std::to_string(bytes) + " bytes";
}

} // namespace

PageFile ReadPageFile(const std::string& path, std::size_t maxBytes) {
    PageFile page;
    const bool standardInput = path == "-";
    if (standardInput) platform::SetBinaryMode(stdin);
    std::FILE* file = standardInput ? stdin : std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        page.error = std::strerror(errno);
        return page;
    }
    constexpr std::size_t kChunk = std::size_t(1) << 16;
    // Room for a file's bytes at once, when the system tells its size: growing by doubling copies a large page
    // again and again into memory the system must find anew each time.
    if (!standardInput) {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(path, error);
        if (!error) page.bytes.reserve(static_cast<std::size_t>(std::min<std::uintmax_t>(size, maxBytes)) + kChunk);
    }
    bool tooLarge = false;
    for (;;) {
        const std::size_t wanted = std::min(kChunk, maxBytes - page.bytes.size());
        if (wanted == 0) {
            // At the bound: one more byte tells a longer input from one of exactly maxBytes.
            char beyond;
            tooLarge = std::fread(&beyond, 1, 1, file) == 1;
            break;
        }
        const std::size_t old = page.bytes.size();
        page.bytes.resize(old + wanted);
        const std::size_t count = std::fread(page.bytes.data() + old, 1, wanted, file);
        page.bytes.resize(old + count);
        if (count == 0) break;
    }
    if (tooLarge) {
        page.error = "larger than " + SizeText(maxBytes) + ", reading stopped";
    } else if (std::ferror(file)) {
        page.error = std::strerror(errno);
    } else if (page.bytes.empty()) {
        page.error = "empty, the response has no bytes";
    } else {
        page.ok = true;
    }
    if (!page.ok) {
        page.bytes.clear();
        page.bytes.shrink_to_fit();
    }
    if (!standardInput) std::fclose(file);
    return page;
}

std::string PageFileName(const std::string& path) {
    return path == "-" ? "standard input" : path;
}

} // namespace varkon::cli

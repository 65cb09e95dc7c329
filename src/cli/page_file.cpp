#include "cli/page_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace varkon::cli {

PageFile ReadPageFile(const std::string& path) {
    PageFile page;
    const bool standardInput = path == "-";
    std::FILE* file = standardInput ? stdin : std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        page.error = std::strerror(errno);
        return page;
    }
    char buffer[1 << 16];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) page.bytes.append(buffer, count);
    if (std::ferror(file)) {
        page.error = std::strerror(errno);
        page.bytes.clear();
    } else {
        page.ok = true;
    }
    if (!standardInput) std::fclose(file);
    return page;
}

} // namespace varkon::cli

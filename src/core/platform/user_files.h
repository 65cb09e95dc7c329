// SPDX-License-Identifier: MIT
#pragma once

#include <ctime>
#include <string>
#include <string_view>

// The user's own files of the program, on every system: where they live, reading one whole, and replacing one
// so that a reader sees the old text or the new, never a part of either.
namespace varkon::platform {

// The folder of the program's files for this user, UTF-8: $XDG_CONFIG_HOME/varkon-status (~/.config when unset) elsewhere, %APPDATA%\Varkon status on Windows; empty when the system names none.
std::string UserFilesFolder();

// path within folder, UTF-8: folder, the system's separator unless folder is empty or ends with a separator, then name.
std::string PathIn(std::string_view folder, std::string_view name);

// What reading a whole file gave.
struct FileText {
    enum class Result { Read, Missing, Failed };
    Result result = Result::Missing;
    std::string bytes; // the file's bytes when Read
    std::string error; // the system's reason in UTF-8 when Failed
};

// The whole file at the UTF-8 path.
FileText ReadWholeFile(const std::string& path);

// Writes bytes to a new file beside the UTF-8 path, flushed to the disk, and moves it into path's place in one step, making the folder when it is missing; empty on success, otherwise the system's reason in UTF-8 (path is then as it was).
std::string SaveFileAtomically(const std::string& path, std::string_view bytes);

// The local calendar fields of time; all zero when the system cannot represent it.
std::tm LocalCalendarTime(std::time_t time) noexcept;

} // namespace varkon::platform

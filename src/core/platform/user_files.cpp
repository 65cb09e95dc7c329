// SPDX-License-Identifier: MIT
#include "core/platform/user_files.h"

#include "core/platform/platform.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#if defined(_WIN32)
// The shell's headers need the system's own first.
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace varkon::platform {
namespace {

#if defined(_WIN32)
constexpr char kSeparator = '\\';
constexpr bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}
#else
constexpr char kSeparator = '/';
constexpr bool IsSeparator(char c) {
    return c == '/';
}
#endif

// The folder that holds path: what comes before its last separator ("/" for a name in the root); empty for a bare
// name.
std::string ParentOf(std::string_view path) {
    // The scan runs back from the end and leaves end just after the last separator, or at 0 when
    // there is none.
    std::size_t end = path.size();
    while (end > 0 && !IsSeparator(path[end - 1])) --end;
    if (end == 0) return {};
    // The separator itself is cut off, except when it is the first character: "a/b" stops at 2 and
    // gives "a", while "/b" stops at 1 and gives "/" rather than an empty string.
    return std::string(path.substr(0, end == 1 ? 1 : end - 1));
}

// Makes one folder; true when that failed because the folder above it is missing.
bool MakeFolderMissesParent(const std::string& folder) {
#if defined(_WIN32)
    return !CreateDirectoryW(WideFromUtf8(folder).c_str(), nullptr) && GetLastError() == ERROR_PATH_NOT_FOUND;
#else
    // A folder that already exists fails with EEXIST, which gives false here just as success does.
    // The process's umask narrows 0777.
    return mkdir(folder.c_str(), 0777) != 0 && errno == ENOENT;
#endif
}

// Makes the folder and the missing folders above it, as far as the system lets; what failed shows when a file is
// made in it.
void MakeFolders(const std::string& folder) {
    // The folder itself is tried first, so when it exists or its parent does, one system call is
    // enough and nothing climbs.
    if (folder.empty() || !MakeFolderMissesParent(folder)) return;
    const std::string parent = ParentOf(folder);
    // The parent of "/" is "/" again; without a strictly shorter path at each step the recursion
    // might not end.
    if (parent.size() >= folder.size()) return;
    MakeFolders(parent);
    // The first attempt failed only for want of the parent, so it is repeated now that the parent
    // has been tried.
    MakeFolderMissesParent(folder);
}

// A name beside path that no other writer, in this process or another, picks at the same time.
std::string NewFileBeside(const std::string& path) {
    // The counter separates threads and successive saves within one process, the process id
    // separates processes: "a.txt" may become "a.txt.new-412-0", then "a.txt.new-412-1".
    static std::atomic<unsigned> serial{0};
#if defined(_WIN32)
    const unsigned long process = GetCurrentProcessId();
#else
    const unsigned long process = static_cast<unsigned long>(getpid());
#endif
    return path + ".new-" + std::to_string(process) + "-" + std::to_string(serial++);
}

#if defined(_WIN32)
std::string SystemReason(DWORD code) {
    wchar_t* text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
    // through the pointer argument, hence the cast; LocalFree must release it. When no message is
    // found, the number stands in, as "error 5".
    const DWORD size =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring reason = size > 0 ? std::wstring(text, size) : L"error " + std::to_wstring(code);
    LocalFree(text);
    // System messages usually end with a line break, which would spoil a reason shown within a
    // line.
    while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' || reason.back() == L' '))
        reason.pop_back();
    return Utf8FromWide(reason);
}
#else
std::string SystemReason(int code) {
    return std::generic_category().message(code);
}
#endif

} // namespace

std::string UserFilesFolder() {
#if defined(_WIN32)
    wchar_t* folder = nullptr;
    std::string result;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &folder)))
        result = PathIn(Utf8FromWide(folder), "Varkon status");
    // The shell's string must be released whether or not the call succeeded; result already holds
    // its own converted text.
    CoTaskMemFree(folder);
    return result;
#else
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative value is passed over as if unset, since it would make the folder depend on the
    // current directory.
    if (config != nullptr && config[0] == '/') return PathIn(config, "varkon-status");
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') return {};
    return PathIn(PathIn(home, ".config"), "varkon-status");
#endif
}

std::string PathIn(std::string_view folder, std::string_view name) {
    std::string path(folder);
    // A separator after an empty folder would turn the relative name "a" into "/a", a name in the
    // root.
    if (!path.empty() && !IsSeparator(path.back())) path += kSeparator;
    path += name;
    return path;
}

FileText ReadWholeFile(const std::string& path) {
    // The result starts as Missing, so the early returns for a file that isn't there need not set
    // it.
    FileText file;
#if defined(_WIN32)
    // Sharing all three kinds of access lets another process write, replace or delete the file
    // while it is being read here.
    HANDLE handle =
        CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return file;
        file.result = FileText::Result::Failed;
        file.error = SystemReason(code);
        return file;
    }
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(handle, buffer, sizeof buffer, &got, nullptr)) {
            file.result = FileText::Result::Failed;
            file.error = SystemReason(GetLastError());
            // Bytes gathered before the error are dropped, so a failed read never passes for a
            // short file.
            file.bytes.clear();
            CloseHandle(handle);
            return file;
        }
        if (got == 0) break;
        file.bytes.append(buffer, got);
    }
    CloseHandle(handle);
    file.result = FileText::Result::Read;
    return file;
#else
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR means that a part of the path is a file and not a folder, so nothing can exist
        // at path: that too counts as missing.
        if (errno == ENOENT || errno == ENOTDIR) return file;
        file.result = FileText::Result::Failed;
        file.error = SystemReason(errno);
        return file;
    }
    char buffer[65536];
    for (;;) {
        // One call may give fewer bytes than asked for, so only 0 means the end of the file.
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) {
            file.bytes.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        // A signal came before any byte was read; the call is simply made again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            file.result = FileText::Result::Failed;
            file.error = SystemReason(errno);
            file.bytes.clear();
            close(fd);
            return file;
        }
        break;
    }
    close(fd);
    file.result = FileText::Result::Read;
    return file;
#endif
}

std::string SaveFileAtomically(const std::string& path, std::string_view bytes) {
    const std::string folder = ParentOf(path);
    MakeFolders(folder);
    const std::string fresh = NewFileBeside(path);
#if defined(_WIN32)
    const std::wstring wideFresh = WideFromUtf8(fresh);
    HANDLE handle =
        CreateFileW(wideFresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return SystemReason(GetLastError());
    DWORD written = 0;
    bool ok = true;
    while (ok && !bytes.empty()) {
        // Parts of at most 1 MiB keep the size within a DWORD: 2.5 MiB goes out as 1, 1 and 0.5
        // MiB.
        const DWORD part = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
        ok = WriteFile(handle, bytes.data(), part, &written, nullptr) != 0;
        if (ok) bytes.remove_prefix(written);
    }
    // The flush comes before the move, otherwise a power loss could leave path naming a file whose
    // contents never reached the disk.
    ok = ok && FlushFileBuffers(handle) != 0;
    // The code is taken before CloseHandle, which may change the thread's last error.
    DWORD code = ok ? ERROR_SUCCESS : GetLastError();
    // The handle was opened without sharing, so the file can't be moved or deleted until it is
    // closed.
    CloseHandle(handle);
    if (ok && !MoveFileExW(wideFresh.c_str(), WideFromUtf8(path).c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ok = false;
        code = GetLastError();
    }
    if (!ok) {
        DeleteFileW(wideFresh.c_str());
        return SystemReason(code);
    }
    return {};
#else
    // O_EXCL makes the call fail if the name exists, so a file left by someone else is never
    // overwritten.
    const int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return SystemReason(errno);
    int code = 0;
    // code keeps the first error; once it is set, the remaining steps up to the rename are
    // skipped, apart from the close.
    while (code == 0 && !bytes.empty()) {
        const ssize_t put = write(fd, bytes.data(), bytes.size());
        if (put >= 0)
            bytes.remove_prefix(static_cast<std::size_t>(put));
        else if (errno != EINTR)
            code = errno;
    }
    if (code == 0 && fsync(fd) != 0) code = errno;
    // The descriptor is closed in either case, but its error counts only when nothing failed
    // earlier.
    if (close(fd) != 0 && code == 0) code = errno;
    // rename replaces an existing file in one step, but only within one file system, which is why
    // the new file is made in the same folder.
    if (code == 0 && rename(fresh.c_str(), path.c_str()) != 0) code = errno;
    if (code != 0) {
        unlink(fresh.c_str());
        return SystemReason(code);
    }
    // The new name reaches the disk with the folder's entry.
    const int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // By now path already has the new contents, so a folder that can't be opened or synced is not
    // reported as a failed save.
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return {};
#endif
}

std::tm LocalCalendarTime(std::time_t time) noexcept {
    std::tm fields{};
#if defined(_WIN32)
    // The two systems' functions take their arguments in opposite order. On failure a fresh zeroed
    // value is returned, because fields may have been altered.
    if (localtime_s(&fields, &time) != 0) return std::tm{};
#else
    if (localtime_r(&time, &fields) == nullptr) return std::tm{};
#endif
    return fields;
}

} // namespace varkon::platform

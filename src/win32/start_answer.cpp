// SPDX-License-Identifier: MIT
#include "win32/start_answer.h"

#include "win32/wide_text.h"

#include <windows.h>

#include <stdlib.h>

namespace varkon::win {

// The C runtime's split of the command line, made before wWinMain, so that the start needs no shell library.
std::vector<std::string> StartArguments() {
    std::vector<std::string> utf8;
    for (int i = 1; __wargv != nullptr && i < __argc; ++i) utf8.push_back(Utf8FromWide(__wargv[i]));
    return utf8;
}

void ShowStartAnswer(const std::string& utf8, bool wrongCall) {
    // A file or a pipe takes the bytes as they are, UTF-8 as the command's output is.
    const HANDLE given = GetStdHandle(wrongCall ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    const DWORD type = given != nullptr && given != INVALID_HANDLE_VALUE ? GetFileType(given) : FILE_TYPE_UNKNOWN;
    if (type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE) {
        DWORD written = 0;
        WriteFile(given, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
        return;
    }
    const std::wstring text = WideFromUtf8(utf8);
    // A program of the window subsystem has no console of its own: the prompt's is borrowed for the answer.
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, 0, nullptr);
        if (console != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            WriteConsoleW(console, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
            CloseHandle(console);
            FreeConsole();
            return;
        }
        FreeConsole();
    }
    MessageBoxW(nullptr, text.c_str(), L"varkon-status", MB_OK | (wrongCall ? MB_ICONSTOP : MB_ICONINFORMATION));
}

} // namespace varkon::win

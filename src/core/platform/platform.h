// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

// What differs between the systems the program runs on, behind one contract each, so that the rest of the core
// is the same code everywhere.
namespace varkon::platform {

// Where needle first occurs in text (text's start for an empty needle), or nullptr; linear in both sizes.
const char* FindBytes(std::string_view text, std::string_view needle) noexcept;

// bytes (a multiple of alignment, a power of two of at least 4096) straight from the system at an address that is a multiple of alignment, or nullptr when there is no memory; give it back with FreeAligned.
void* AllocateAligned(std::size_t alignment, std::size_t bytes) noexcept;
// Gives a block of AllocateAligned of the same bytes back to the system at once, so that the process no longer holds it; nullptr does nothing.
void FreeAligned(void* block, std::size_t bytes) noexcept;
// Asks for the bytes from block on to be backed by huge pages where the system has them; only advice, the memory serves either way.
void AdviseHugePages(void* block, std::size_t bytes) noexcept;

// Runs there on another thread and here on this one, and returns when both are done; both run here, one after the other, when no thread can be started.
void RunBeside(const std::function<void()>& there, const std::function<void()>& here);

// The UTC calendar fields of time; all zero when the system cannot represent it.
std::tm UtcCalendarTime(std::time_t time) noexcept;

// Whether stream is connected to a terminal (a console on Windows, not a file, a pipe or the null device).
bool IsTerminal(std::FILE* stream) noexcept;
// Writes the UTF-8 text to stream: as characters to a Windows console, so that they show whatever its code page, otherwise the bytes unchanged; false when not all of it was written.
bool WriteText(std::FILE* stream, std::string_view utf8);
// Makes stream pass bytes unchanged: no line-end conversion on Windows (streams elsewhere never convert).
void SetBinaryMode(std::FILE* stream) noexcept;

#if defined(_WIN32)
// UTF-16 of a UTF-8 text, for the wide-character API; a malformed sequence becomes U+FFFD.
std::wstring WideFromUtf8(std::string_view utf8);
// UTF-8 of a UTF-16 text from the wide-character API; an unpaired surrogate becomes U+FFFD.
std::string Utf8FromWide(std::wstring_view wide);
#endif

} // namespace varkon::platform

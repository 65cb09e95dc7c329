// SPDX-License-Identifier: MIT
#include "core/platform/platform.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <malloc.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#if !defined(_WIN32)
#include <sys/mman.h>
#endif

// The C libraries of Windows have no byte search; elsewhere the library's own is used. The tests build the
// program's own search on every system, so that it is checked where it is not used.
#if defined(_WIN32) || defined(VARKON_PLATFORM_OWN_BYTE_SEARCH)
#define VARKON_OWN_BYTE_SEARCH 1
#else
#include <string.h>
#endif

namespace varkon::platform {
namespace {

#if defined(VARKON_OWN_BYTE_SEARCH)
using Index = std::ptrdiff_t;

// The start minus one of the maximal suffix of x[0, m) (m >= 1) in byte order, or in reverse byte order when
// reversed, and that suffix's period in period.
Index MaximalSuffix(const unsigned char* x, Index m, bool reversed, Index& period) noexcept {
    Index start = -1;
    Index j = 0;
    Index k = 1;
    period = 1;
    while (j + k < m) {
        const unsigned char a = x[j + k];
        const unsigned char b = x[start + k];
        if (a == b) {
            if (k != period) {
                ++k;
            } else {
                j += period;
                k = 1;
            }
        } else if ((a < b) != reversed) {
            j += k;
            k = 1;
            period = j - start;
        } else {
            start = j;
            j = start + 1;
            k = period = 1;
        }
    }
    return start;
}

// The two-way search: x[0, m) (m >= 1) is cut where its maximal suffixes begin, the right part is compared
// forwards and the left part backwards, and every shift follows from the needle alone, so that no text byte
// is compared more than twice and nothing is allocated.
const unsigned char* TwoWaySearch(const unsigned char* y, Index n, const unsigned char* x, Index m) noexcept {
    Index forwardPeriod = 0;
    Index reversePeriod = 0;
    const Index forwardCut = MaximalSuffix(x, m, false, forwardPeriod);
    const Index reverseCut = MaximalSuffix(x, m, true, reversePeriod);
    const Index cut = forwardCut > reverseCut ? forwardCut : reverseCut;
    Index period = forwardCut > reverseCut ? forwardPeriod : reversePeriod;
    if (std::memcmp(x, x + period, static_cast<std::size_t>(cut + 1)) == 0) {
        // The needle has that period throughout: after a match of the right part, the part of the needle a
        // shift by the period brings back under the same text is known to match (memory).
        Index memory = -1;
        for (Index j = 0; j <= n - m;) {
            Index i = std::max(cut, memory) + 1;
            while (i < m && x[i] == y[i + j]) ++i;
            if (i < m) {
                j += i - cut;
                memory = -1;
                continue;
            }
            i = cut;
            while (i > memory && x[i] == y[i + j]) --i;
            if (i <= memory) return y + j;
            j += period;
            memory = m - period - 1;
        }
        return nullptr;
    }
    period = std::max(cut + 1, m - cut - 1) + 1;
    for (Index j = 0; j <= n - m;) {
        Index i = cut + 1;
        while (i < m && x[i] == y[i + j]) ++i;
        if (i < m) {
            j += i - cut;
            continue;
        }
        i = cut;
        while (i >= 0 && x[i] == y[i + j]) --i;
        if (i < 0) return y + j;
        j += period;
    }
    return nullptr;
}
#endif

#if defined(_WIN32)
// The system's handle under stream, or INVALID_HANDLE_VALUE for a stream with none (a program without a console).
HANDLE StreamHandle(std::FILE* stream) noexcept {
    const int descriptor = ::_fileno(stream);
    if (descriptor < 0) return INVALID_HANDLE_VALUE;
    return reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
}

bool IsConsole(HANDLE handle) noexcept {
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

bool IsContinuationByte(char byte) noexcept {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Bytes converted at a time, so that a long table needs no UTF-16 copy of itself and each call stays well
// under what the console takes at once.
constexpr std::size_t kConsoleChunkBytes = 8192;

// Writes utf8 to the console as UTF-16 in chunks that end between characters; false when a write fails.
bool WriteToConsole(HANDLE console, std::string_view utf8) {
    while (!utf8.empty()) {
        std::size_t size = std::min(utf8.size(), kConsoleChunkBytes);
        if (size < utf8.size()) {
            // A character's first byte opens the next chunk, unless malformed text has none nearby.
            std::size_t cut = size;
            for (int back = 0; back < 3 && IsContinuationByte(utf8[cut]); ++back) --cut;
            if (!IsContinuationByte(utf8[cut])) size = cut;
        }
        const std::wstring wide = WideFromUtf8(utf8.substr(0, size));
        const wchar_t* next = wide.data();
        std::size_t left = wide.size();
        while (left > 0) {
            DWORD written = 0;
            if (!::WriteConsoleW(console, next, static_cast<DWORD>(left), &written, nullptr) || written == 0)
                return false;
            next += written;
            left -= written;
        }
        utf8.remove_prefix(size);
    }
    return true;
}
#endif

} // namespace

const char* FindBytes(std::string_view text, std::string_view needle) noexcept {
    if (needle.empty()) return text.data();
    if (needle.size() > text.size()) return nullptr;
#if defined(VARKON_OWN_BYTE_SEARCH)
    const auto* found =
        TwoWaySearch(reinterpret_cast<const unsigned char*>(text.data()), static_cast<Index>(text.size()),
                     reinterpret_cast<const unsigned char*>(needle.data()), static_cast<Index>(needle.size()));
    return reinterpret_cast<const char*>(found);
#else
    return static_cast<const char*>(::memmem(text.data(), text.size(), needle.data(), needle.size()));
#endif
}

void RunBeside(const std::function<void()>& there, const std::function<void()>& here) {
    std::thread thread;
    try {
        thread = std::thread(there);
    } catch (const std::system_error&) {
        there();
    }
    here();
    if (thread.joinable()) thread.join();
}

// The blocks are mapped by the system itself, not taken from the C library's heap, which may keep freed memory
// for later and so hold a large table's memory long after the table has gone.
void* AllocateAligned(std::size_t alignment, std::size_t bytes) noexcept {
    if (bytes > static_cast<std::size_t>(-1) - alignment) return nullptr;
#if defined(_WIN32)
    // A block can only be given back whole, so an aligned one is placed where a larger reservation, already given
    // back, found room; another thread may take that room in between, hence the few tries.
    for (int attempt = 0; attempt < 8; ++attempt) {
        void* room = ::VirtualAlloc(nullptr, bytes + alignment, MEM_RESERVE, PAGE_NOACCESS);
        if (room == nullptr) return nullptr;
        const std::uintptr_t aligned = (reinterpret_cast<std::uintptr_t>(room) + alignment - 1) & ~(alignment - 1);
        ::VirtualFree(room, 0, MEM_RELEASE);
        if (void* block =
                ::VirtualAlloc(reinterpret_cast<void*>(aligned), bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE))
            return block;
    }
    return nullptr;
#else
    void* room = ::mmap(nullptr, bytes + alignment, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (room == MAP_FAILED) return nullptr;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(room);
    const std::uintptr_t aligned = (start + alignment - 1) & ~(alignment - 1);
    // The room before and after the aligned block goes back at once.
    if (aligned > start) ::munmap(room, aligned - start);
    const std::uintptr_t tail = start + bytes + alignment - (aligned + bytes);
    if (tail > 0) ::munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    return reinterpret_cast<void*>(aligned);
#endif
}

void FreeAligned(void* block, [[maybe_unused]] std::size_t bytes) noexcept {
    if (block == nullptr) return;
#if defined(_WIN32)
    ::VirtualFree(block, 0, MEM_RELEASE);
#else
    ::munmap(block, bytes);
#endif
}

void AdviseHugePages([[maybe_unused]] void* block, [[maybe_unused]] std::size_t bytes) noexcept {
#if defined(MADV_HUGEPAGE)
    ::madvise(block, bytes, MADV_HUGEPAGE);
#endif
}

std::tm UtcCalendarTime(std::time_t time) noexcept {
    std::tm parts{};
#if defined(_WIN32)
    if (::gmtime_s(&parts, &time) != 0) parts = {};
#else
    if (::gmtime_r(&time, &parts) == nullptr) parts = {};
#endif
    return parts;
}

bool IsTerminal(std::FILE* stream) noexcept {
#if defined(_WIN32)
    // _isatty also holds for the null device and a printer port, which take no console text.
    return IsConsole(StreamHandle(stream));
#else
    return ::isatty(::fileno(stream)) == 1;
#endif
}

bool WriteText(std::FILE* stream, std::string_view utf8) {
#if defined(_WIN32)
    // The console shows bytes in its code page, which is rarely UTF-8 and is not the program's to change.
    const HANDLE handle = StreamHandle(stream);
    if (IsConsole(handle)) return std::fflush(stream) == 0 && WriteToConsole(handle, utf8);
#endif
    return std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size();
}

void SetBinaryMode([[maybe_unused]] std::FILE* stream) noexcept {
#if defined(_WIN32)
    ::_setmode(::_fileno(stream), _O_BINARY);
#endif
}

#if defined(_WIN32)
std::wstring WideFromUtf8(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string Utf8FromWide(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}
#endif

} // namespace varkon::platform

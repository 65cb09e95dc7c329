// SPDX-License-Identifier: MIT
#include "guarded_text.h"

#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace varkon::testsupport {

#ifdef _WIN32

// Maps two adjacent pages, bars access to the second and copies texts against the end of the
// first. The constructor uses the Windows or the POSIX calls; when guarding fails, release() gives
// the pages back and leaves m_base null, which ready() reports. Call place() only when ready() is
// true.
GuardedText::GuardedText() {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    m_pageSize = system.dwPageSize;
    void* mapped = VirtualAlloc(nullptr, 2 * m_pageSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (mapped == nullptr) return;
    m_base = static_cast<char*>(mapped);
    DWORD previous = 0;
    if (!VirtualProtect(m_base + m_pageSize, m_pageSize, PAGE_NOACCESS, &previous)) release();
}

void GuardedText::release() {
    // MEM_RELEASE demands a size of 0 and frees the whole reservation.
    if (m_base) VirtualFree(m_base, 0, MEM_RELEASE);
    m_base = nullptr;
}

#else

GuardedText::GuardedText() {
    m_pageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* mapped = mmap(nullptr, 2 * m_pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return;
    m_base = static_cast<char*>(mapped);
    if (mprotect(m_base + m_pageSize, m_pageSize, PROT_NONE) != 0) release();
}

void GuardedText::release() {
    if (m_base) munmap(m_base, 2 * m_pageSize);
    m_base = nullptr;
}

#endif

GuardedText::~GuardedText() {
    release();
}

std::string_view GuardedText::place(std::string_view text) {
    // With a page of 4096 bytes, a text of 5 starts at offset 4091. Each call writes over the same
    // end, so earlier views lose their text.
    char* const at = m_base + m_pageSize - text.size();
    std::memcpy(at, text.data(), text.size());
    return {at, text.size()};
}

} // namespace varkon::testsupport

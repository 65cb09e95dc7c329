// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string_view>

namespace varkon::testsupport {

// A page of memory followed by one that may not be touched, so that a read one byte past a
// text placed at its end faults at once instead of passing unseen.
class GuardedText {
public:
    // Maps the two pages; ready() says whether the system gave them.
    GuardedText();
    ~GuardedText();
    GuardedText(const GuardedText&) = delete;
    GuardedText& operator=(const GuardedText&) = delete;

    // True when the pages are mapped and the second one is guarded.
    bool ready() const { return m_base != nullptr; }

    // A copy of text (at most one page) whose last byte is the last readable byte.
    std::string_view place(std::string_view text);

private:
    void release();

    char* m_base = nullptr;
    std::size_t m_pageSize = 0;
};

} // namespace varkon::testsupport

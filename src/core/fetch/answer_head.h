// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varkon::fetch {

// The length an answer's head declares for its body, read from the answer's first bytes as they arrive. Only an
// answer that starts with "HTTP/" has a head; it ends at the first empty line (CR LF or LF alone). Of its lines,
// the first "Content-Length:" (any case, blanks around the value) whose value is decimal digits alone gives the
// length; any other value, or a head longer than kMaxHeadBytes, declares nothing.
class AnswerHead {
public:
    // The longest head read; a longer one declares no length.
    static constexpr std::size_t kMaxHeadBytes = 64 * 1024;

    // Forgets the answer read so far: the next bytes are a new answer's first.
    void clear();
    // Reads the answer's next bytes.
    void take(std::string_view bytes);
    // The body's declared length once the whole head has arrived; nullopt while it has not, or when it declares none.
    std::optional<std::uint64_t> declaredLength() const { return m_length; }
    // The bytes of the head, its empty line included, once it has arrived whole; 0 before.
    std::uint64_t headBytes() const { return m_headBytes; }

private:
    void readHead();

    // The head's bytes until its end is found; emptied then, or when the answer turns out to have no head.
    std::string m_head;
    // Where the head's first line not yet read starts in m_head.
    std::size_t m_lineStart = 0;
    // How far m_head has been searched for a line end.
    std::size_t m_searched = 0;
    // The length of the head's lines read so far.
    std::optional<std::uint64_t> m_found;
    bool m_done = false;
    std::uint64_t m_headBytes = 0;
    std::optional<std::uint64_t> m_length;
};

} // namespace varkon::fetch

// SPDX-License-Identifier: MIT
#include "core/fetch/answer_head.h"

#include <algorithm>

namespace varkon::fetch {
namespace {

constexpr std::string_view kStart = "HTTP/";
constexpr std::string_view kLengthName = "content-length:";

// Whether line starts with name, compared without regard to the case of ASCII letters (name is lower case).
bool StartsWithName(std::string_view line, std::string_view name) {
    if (line.size() < name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = line[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != name[i]) return false;
    }
    return true;
}

// The value of a Content-Length line after its name: digits alone between blanks, at most 18 of them.
std::optional<std::uint64_t> LengthValue(std::string_view value) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!value.empty() && blank(value.front())) value.remove_prefix(1);
    while (!value.empty() && blank(value.back())) value.remove_suffix(1);
    if (value.empty() || value.size() > 18) return std::nullopt;
    std::uint64_t length = 0;
    for (const char c : value) {
        if (c < '0' || c > '9') return std::nullopt;
        length = length * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return length;
}

} // namespace

void AnswerHead::clear() {
    m_head.clear();
    m_lineStart = 0;
    m_searched = 0;
    m_found.reset();
    m_done = false;
    m_headBytes = 0;
    m_length.reset();
}

void AnswerHead::take(std::string_view bytes) {
    if (m_done || bytes.empty()) return;
    // Only the bytes that may still belong to the head are kept.
    const std::size_t room = kMaxHeadBytes - m_head.size();
    m_head.append(bytes.substr(0, std::min(bytes.size(), room)));
    const std::size_t compared = std::min(m_head.size(), kStart.size());
    if (m_head.compare(0, compared, kStart.substr(0, compared)) != 0) {
        m_done = true;
        m_head.clear();
        return;
    }
    readHead();
}

// Looks for the head's end in what has arrived, and once it is there, for the declared length.
void AnswerHead::readHead() {
    for (;;) {
        const std::size_t lineEnd = m_head.find('\n', std::max(m_lineStart, m_searched));
        if (lineEnd == std::string::npos) {
            m_searched = m_head.size();
            break;
        }
        std::string_view line(m_head.data() + m_lineStart, lineEnd - m_lineStart);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() && m_lineStart > 0) {
            m_done = true;
            m_headBytes = lineEnd + 1;
            m_length = m_found;
            m_head.clear();
            m_head.shrink_to_fit();
            return;
        }
        if (!m_found && StartsWithName(line, kLengthName)) m_found = LengthValue(line.substr(kLengthName.size()));
        m_lineStart = lineEnd + 1;
    }
    if (m_head.size() == kMaxHeadBytes) {
        m_done = true;
        m_head.clear();
        m_head.shrink_to_fit();
    }
}

} // namespace varkon::fetch

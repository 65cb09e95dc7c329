// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>

namespace varkon::players {

// A number that tells one table apart from every other one of the run, so that what was
// computed over a table (a filter's match, a sort order) can be checked to belong to it.
// A new or copied table gets a number no other table had; a moved table keeps its number
// and the moved-from one gets a new one.
class TableIdentity {
public:
    TableIdentity() noexcept : m_value(Next()) {}
    TableIdentity(const TableIdentity&) noexcept : m_value(Next()) {}
    TableIdentity(TableIdentity&& other) noexcept : m_value(other.m_value) { other.m_value = Next(); }
    TableIdentity& operator=(const TableIdentity& other) noexcept {
        if (this != &other) m_value = Next();
        return *this;
    }
    TableIdentity& operator=(TableIdentity&& other) noexcept {
        if (this != &other) {
            m_value = other.m_value;
            other.m_value = Next();
        }
        return *this;
    }

    // The number, never 0.
    std::uint64_t value() const noexcept { return m_value; }

private:
    static std::uint64_t Next() noexcept {
        static std::atomic<std::uint64_t> last{0};
        return last.fetch_add(1, std::memory_order_relaxed) + 1;
    }

    std::uint64_t m_value;
};

} // namespace varkon::players

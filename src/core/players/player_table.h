// SPDX-License-Identifier: MIT
#pragma once

#include "core/players/table_allocator.h"
#include "core/players/table_identity.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace varkon::players {

// One player as the status page lists them. Only AddPlayer fills a record, so the
// lower-cased name and the three decimal texts always agree with their sources. The
// texts are views into the table that holds the player, valid until the table is
// changed or destroyed.
struct PlayerRecord {
    std::string_view name;
    std::string_view nameLower;
    std::int32_t karma = 0;
    std::string_view karmaText;
    std::int32_t kills = 0;
    std::string_view killsText;
    std::int32_t fame = 0;
    std::string_view fameText;
    std::string_view guild;
};

// One of a player's three numbers for AddPlayer, with its decimal text when the caller already holds it (text is
// then DecimalText(value)), or an empty text for AddPlayer to write.
struct StatNumber {
    std::int32_t value = 0;
    std::string_view text;
};

// The player table: the players of the last processed page, in page order, read by
// index. The texts of all players live in two buffers owned by the table, so that a
// player costs about what its row costs on the page: the lower-cased names end to end
// (the filter searches them in one pass) and every other text.
class PlayerTable {
public:
    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = PlayerRecord;
        using difference_type = std::ptrdiff_t;
        using reference = PlayerRecord;
        using pointer = void;

        const_iterator() = default;
        PlayerRecord operator*() const { return (*m_stats)[m_index]; }
        const_iterator& operator++() {
            ++m_index;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++m_index;
            return before;
        }
        bool operator==(const const_iterator& other) const = default;

    private:
        friend class PlayerTable;
        const_iterator(const PlayerTable* stats, std::size_t index) : m_stats(stats), m_index(index) {}
        const PlayerTable* m_stats = nullptr;
        std::size_t m_index = 0;
    };

    // An empty table whose buffers come from the system.
    PlayerTable() = default;
    // An empty table whose large buffers come from blocks (nullptr: the system) and go back to it when they are
    // given up; blocks must outlive the table and every table it is moved into.
    explicit PlayerTable(TableBlockCache* blocks);

    // The number of players.
    std::size_t size() const noexcept { return m_records.size(); }
    bool empty() const noexcept { return m_records.empty(); }
    // Player index < size(); the texts view into this table.
    PlayerRecord operator[](std::size_t index) const noexcept;
    // As operator[], std::out_of_range for an index >= size().
    PlayerRecord at(std::size_t index) const;
    // operator[](index).guild alone, for player index < size(): what a sort by guild reads of every player.
    std::string_view guild(std::size_t index) const noexcept;
    // Asks the processor to bring player index < size()'s record into its cache, so that reading it in a while
    // costs no wait: for reading players out of table order, a few players ahead.
    void prefetchRecord(std::size_t index) const noexcept;
    // The same for the texts of player index < size(), whose record must be read already or prefetched well before.
    void prefetchTexts(std::size_t index) const noexcept;
    // The first and the last player of a table that is not empty.
    PlayerRecord front() const noexcept { return (*this)[0]; }
    PlayerRecord back() const noexcept { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    // Makes room for players records with nameBytes of names and textBytes of texts in all (names included), so that appending them moves nothing.
    void reserve(std::size_t players, std::size_t nameBytes, std::size_t textBytes);
    // As reserve, with each buffer's room a large block at least (kLargeBlockBytes), so that it is filled a huge page at a time.
    void reserveLarge(std::size_t players, std::size_t nameBytes, std::size_t textBytes);
    // The bytes of memory the table's buffers hold, room made for later players included.
    std::size_t heldBytes() const noexcept;

    // Every lower-cased name end to end in table order: player i's is [lowerNameStart(i), lowerNameStart(i + 1)).
    std::string_view lowerNames() const noexcept { return {m_lowerNames.data(), m_lowerNames.size()}; }
    // Where player index <= size() begins in lowerNames(); size() gives the end of the last name.
    std::size_t lowerNameStart(std::size_t index) const noexcept { return index == 0 ? 0 : m_lowerNameEnds[index - 1]; }
    // Where each player's lower-cased name ends, size() entries: lowerNameStart(index + 1) for every index.
    const std::uint32_t* lowerNameEnds() const noexcept { return m_lowerNameEnds.data(); }

    // This table's number among the run's tables (see TableIdentity); with size(), it names what the table holds,
    // since players are only ever appended.
    std::uint64_t identity() const noexcept { return m_identity.value(); }

    // The most bytes of texts a table holds, names and lower-cased names each counted apart: offsets are 32-bit,
    // and a page the program reads is bounded far below it.
    static constexpr std::size_t kMaxTextBytes = 0xffffffffU;

private:
    friend void AddPlayer(PlayerTable& stats, std::string_view name, StatNumber karma, StatNumber kills,
                          StatNumber fame, std::string_view guild);

    // A player's texts: name, karma, kills, fame and guild texts end to end from textStart up to the
    // next player's textStart. The name is as long as its lower-cased form.
    struct Record {
        std::uint32_t textStart;
        std::int32_t karma;
        std::int32_t kills;
        std::int32_t fame;
        std::uint8_t karmaLength;
        std::uint8_t killsLength;
        std::uint8_t fameLength;
    };

    using Text = std::vector<char, TableAllocator<char>>;
    std::vector<Record, TableAllocator<Record>> m_records;
    std::vector<std::uint32_t, TableAllocator<std::uint32_t>> m_lowerNameEnds;
    Text m_lowerNames;
    Text m_texts;
    TableIdentity m_identity;
};

// Appends one player to the end of the table, deriving the lower-cased name and the three decimal texts; std::length_error
// when the table's texts would pass kMaxTextBytes.
void AddPlayer(PlayerTable& stats, std::string_view name, std::int32_t karma, std::int32_t kills, std::int32_t fame,
               std::string_view guild);
// The same, taking the decimal texts of the numbers that the caller already holds.
void AddPlayer(PlayerTable& stats, std::string_view name, StatNumber karma, StatNumber kills, StatNumber fame,
               std::string_view guild);

} // namespace varkon::players

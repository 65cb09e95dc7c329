// SPDX-License-Identifier: MIT
#include "players/player_table.h"

#include "text/codepage1251.h"
#include "text/number_text.h"

#include <algorithm>
#include <stdexcept>

namespace varkon::players {

// Cuts a player's texts out of the shared buffer, where they lie back to back as name, karma,
// kills, fame, guild. The index is not checked here; at() does that.
TStat Stats::operator[](std::size_t index) const noexcept {
    const Record& record = m_records[index];
    // The last player has no following record, so its texts run to the end of the buffer.
    const std::size_t textEnd = index + 1 < m_records.size() ? m_records[index + 1].textStart : m_texts.size();
    const std::size_t lowerStart = lowerNameStart(index);
    // The name's length is not in the record: the lower-cased copy has as many bytes, so its
    // length serves for both.
    const std::size_t nameLength = m_lowerNameEnds[index] - lowerStart;
    const std::string_view texts = std::string_view(m_texts).substr(record.textStart, textEnd - record.textStart);
    TStat stat;
    stat.Name = texts.substr(0, nameLength);
    stat.NameLower = std::string_view(m_lowerNames).substr(lowerStart, nameLength);
    // For "Bob", 5, -12, 300, "Elf" the texts are "Bob5-12300Elf": the cuts fall at 3, 4, 7 and
    // 10, and the guild is whatever remains.
    std::size_t at = nameLength;
    stat.Karma = record.karma;
    stat.KarmaText = texts.substr(at, record.karmaLength);
    at += record.karmaLength;
    stat.Kills = record.kills;
    stat.KillsText = texts.substr(at, record.killsLength);
    at += record.killsLength;
    stat.Fame = record.fame;
    stat.FameText = texts.substr(at, record.fameLength);
    at += record.fameLength;
    stat.Guild = texts.substr(at);
    return stat;
}

TStat Stats::at(std::size_t index) const {
    if (index >= size()) throw std::out_of_range("player index out of range");
    return (*this)[index];
}

// Only sets capacity aside. nameBytes covers the lower-cased names alone; textBytes must cover
// names, numbers and guilds together.
void Stats::reserve(std::size_t players, std::size_t nameBytes, std::size_t textBytes) {
    m_records.reserve(players);
    m_lowerNameEnds.reserve(players);
    m_lowerNames.reserve(nameBytes);
    m_texts.reserve(textBytes);
}

void AddStat(Stats& stats, std::string_view name, std::int32_t karma, std::int32_t kills, std::int32_t fame,
             std::string_view guild) {
    // No temporary string per text, and one copy into the table for a row's texts: a table of a million
    // players is built in one pass over its page.
    constexpr std::size_t kShortTexts = 192;
    char decimals[3 * text::kMaxDecimalTextLength];
    Stats::Record record{};
    record.karma = karma;
    record.kills = kills;
    record.fame = fame;
    // A 32-bit number takes at most 11 characters with its sign, so its length fits in a byte.
    record.karmaLength = static_cast<std::uint8_t>(text::WriteDecimalText(karma, decimals));
    char* out = decimals + record.karmaLength;
    record.killsLength = static_cast<std::uint8_t>(text::WriteDecimalText(kills, out));
    out += record.killsLength;
    record.fameLength = static_cast<std::uint8_t>(text::WriteDecimalText(fame, out));
    out += record.fameLength;
    const std::string_view numbers(decimals, static_cast<std::size_t>(out - decimals));
    std::string& texts = stats.m_texts;
    // Read before anything is appended, since this is also where the previous player's texts end.
    record.textStart = texts.size();
    if (name.size() + guild.size() <= kShortTexts) {
        // Name and guild together fit in kShortTexts and the numbers in the size of decimals, so
        // the three copies cannot overrun the row.
        char row[kShortTexts + sizeof decimals];
        char* end = std::copy(name.begin(), name.end(), row);
        end = std::copy(numbers.begin(), numbers.end(), end);
        end = std::copy(guild.begin(), guild.end(), end);
        texts.append(row, static_cast<std::size_t>(end - row));
    } else {
        texts.append(name);
        texts.append(numbers);
        texts.append(guild);
    }

    std::string& lower = stats.m_lowerNames;
    const std::size_t lowerStart = lower.size();
    lower.append(name);
    // Lower-cases the appended bytes in place. The pointer is taken after the append, which may
    // have moved the buffer.
    text::LowerCase1251To(std::string_view(lower).substr(lowerStart), lower.data() + lowerStart);
    // Each call adds one end offset and one record, so both vectors share the player's index.
    stats.m_lowerNameEnds.push_back(lower.size());
    stats.m_records.push_back(record);
}

} // namespace varkon::players

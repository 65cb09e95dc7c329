// SPDX-License-Identifier: MIT
#include "core/players/player_table.h"

#include "core/text/codepage1251.h"
#include "core/text/number_text.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace varkon::players {
namespace {

// Copies text to out and returns the end of the copy. Texts of a row are a few bytes long: fixed-size moves
// that overlap do them without a library call.
char* CopyText(std::string_view text, char* out) noexcept {
    const std::size_t n = text.size();
    const char* const from = text.data();
    // For 11 bytes, the first move writes bytes 0 to 7 and the second bytes 3 to 10; the shared
    // bytes get the same values twice. The lower bound of 8 keeps both moves inside the text, and
    // nothing past out + n is touched.
    if (n >= 8 && n <= 16) {
        std::memcpy(out, from, 8);
        std::memcpy(out + n - 8, from + n - 8, 8);
    } else if (n >= 4 && n < 8) {
        std::memcpy(out, from, 4);
        std::memcpy(out + n - 4, from + n - 4, 4);
    } else if (n < 4) {
        // Also takes the empty text, whose pointer may be null: the loop then reads nothing.
        for (std::size_t i = 0; i < n; ++i) out[i] = from[i];
    } else {
        std::memcpy(out, from, n);
    }
    return out + n;
}

} // namespace

PlayerTable::PlayerTable(TableBlockCache* blocks)
    : m_records(TableAllocator<Record>(blocks)), m_lowerNameEnds(TableAllocator<std::uint32_t>(blocks)),
      m_lowerNames(TableAllocator<char>(blocks)), m_texts(TableAllocator<char>(blocks)) {}

PlayerRecord PlayerTable::operator[](std::size_t index) const noexcept {
    const Record& record = m_records[index];
    // The last player has no next record to end its texts, so they run to the end of the buffer,
    // which AddPlayer leaves without spare bytes.
    const std::size_t textEnd = index + 1 < m_records.size() ? m_records[index + 1].textStart : m_texts.size();
    const std::size_t lowerStart = lowerNameStart(index);
    // Lower-casing keeps the length, so the name's length needs no field in the record: with name
    // ends 5 and 9, player 1 has a name of 4 bytes.
    const std::size_t nameLength = m_lowerNameEnds[index] - lowerStart;
    const std::string_view texts(m_texts.data() + record.textStart, textEnd - record.textStart);
    PlayerRecord stat;
    stat.name = texts.substr(0, nameLength);
    stat.nameLower = std::string_view(m_lowerNames.data() + lowerStart, nameLength);
    // From here at walks the texts in the order AddPlayer wrote them: a name of 3 bytes and
    // numbers "-12", "7" and "150" put karma at 3, kills at 6, fame at 7 and the guild at 10.
    std::size_t at = nameLength;
    stat.karma = record.karma;
    stat.karmaText = texts.substr(at, record.karmaLength);
    at += record.karmaLength;
    stat.kills = record.kills;
    stat.killsText = texts.substr(at, record.killsLength);
    at += record.killsLength;
    stat.fame = record.fame;
    stat.fameText = texts.substr(at, record.fameLength);
    at += record.fameLength;
    // The guild has no stored length and takes what is left; without a guild, at equals the size
    // and the view is empty.
    stat.guild = texts.substr(at);
    return stat;
}

std::string_view PlayerTable::guild(std::size_t index) const noexcept {
    const Record& record = m_records[index];
    const std::size_t textEnd = index + 1 < m_records.size() ? m_records[index + 1].textStart : m_texts.size();
    // Adds up the lengths before the guild, so no byte of the texts themselves is read.
    const std::size_t guildStart = record.textStart + (m_lowerNameEnds[index] - lowerNameStart(index)) +
                                   record.karmaLength + record.killsLength + record.fameLength;
    return {m_texts.data() + guildStart, textEnd - guildStart};
}

void PlayerTable::prefetchRecord(std::size_t index) const noexcept {
    __builtin_prefetch(m_records.data() + index);
    // The next record's textStart is where this player's texts end.
    __builtin_prefetch(m_records.data() + index + 1);
    __builtin_prefetch(m_lowerNameEnds.data() + index);
    // The entry before gives the start of the name; player 0 starts at 0 and has none.
    if (index > 0) __builtin_prefetch(m_lowerNameEnds.data() + index - 1);
}

void PlayerTable::prefetchTexts(std::size_t index) const noexcept {
    const char* const texts = m_texts.data() + m_records[index].textStart;
    __builtin_prefetch(texts);
    __builtin_prefetch(texts + 64);
}

PlayerRecord PlayerTable::at(std::size_t index) const {
    if (index >= size()) throw std::out_of_range("player index out of range");
    return (*this)[index];
}

void PlayerTable::reserve(std::size_t players, std::size_t nameBytes, std::size_t textBytes) {
    m_records.reserve(players);
    m_lowerNameEnds.reserve(players);
    m_lowerNames.reserve(nameBytes);
    m_texts.reserve(textBytes);
}

void PlayerTable::reserveLarge(std::size_t players, std::size_t nameBytes, std::size_t textBytes) {
    // One count for the records and the name ends: room enough for a large block of each.
    reserve(std::max(LargeBlockRoom<Record>(players), LargeBlockRoom<std::uint32_t>(players)),
            LargeBlockRoom<char>(nameBytes), LargeBlockRoom<char>(textBytes));
}

std::size_t PlayerTable::heldBytes() const noexcept {
    return m_records.capacity() * sizeof(Record) + m_lowerNameEnds.capacity() * sizeof(std::uint32_t) +
           m_lowerNames.capacity() + m_texts.capacity();
}

void AddPlayer(PlayerTable& stats, std::string_view name, std::int32_t karma, std::int32_t kills, std::int32_t fame,
               std::string_view guild) {
    AddPlayer(stats, name, StatNumber{karma, {}}, StatNumber{kills, {}}, StatNumber{fame, {}}, guild);
}

void AddPlayer(PlayerTable& stats, std::string_view name, StatNumber karma, StatNumber kills, StatNumber fame,
               std::string_view guild) {
    // Every text is written once, straight into the table's buffers: a table of a million players is built in
    // one pass over its page.
    PlayerTable::Text& texts = stats.m_texts;
    PlayerTable::Text& lower = stats.m_lowerNames;
    // Kept as offsets, since the resize below may move the buffer. For the same reason name, guild
    // and the number texts must not view into this table.
    const std::size_t textStart = texts.size();
    const std::size_t lowerStart = lower.size();
    const std::size_t mostTextBytes = name.size() + 3 * text::kMaxDecimalTextLength + guild.size();
    // Both limits are checked before either buffer changes, so this throw leaves the table as it
    // was. Neither start can exceed kMaxTextBytes, so the subtractions can't wrap.
    if (mostTextBytes > PlayerTable::kMaxTextBytes - textStart || name.size() > PlayerTable::kMaxTextBytes - lowerStart)
        throw std::length_error("player table texts too long");
    texts.resize(textStart + mostTextBytes);
    char* out = CopyText(name, texts.data() + textStart);
    const auto writeNumber = [&out](StatNumber number) {
        // A given text is copied without comparing it to the value. An empty one, or one longer
        // than the room counted for it above, is replaced by text written from the value.
        const std::size_t length = number.text.size() > 0 && number.text.size() <= text::kMaxDecimalTextLength
                                       ? static_cast<std::size_t>(CopyText(number.text, out) - out)
                                       : text::WriteDecimalText(number.value, out);
        out += length;
        return static_cast<std::uint8_t>(length);
    };
    PlayerTable::Record record{};
    record.textStart = static_cast<std::uint32_t>(textStart);
    record.karma = karma.value;
    record.kills = kills.value;
    record.fame = fame.value;
    // Each call moves out past its text, so the order of these three calls fixes the layout that
    // operator[] and guild() rely on.
    record.karmaLength = writeNumber(karma);
    record.killsLength = writeNumber(kills);
    record.fameLength = writeNumber(fame);
    out = CopyText(guild, out);
    // Cuts the room down to what was written. Left in place, the spare bytes would be read as the
    // end of this player's guild.
    texts.resize(static_cast<std::size_t>(out - texts.data()));

    lower.resize(lowerStart + name.size());
    text::LowerCase1251To(name, lower.data() + lowerStart);
    // Names of 3 and then 5 bytes give the ends 3 and 8. This list and the records must grow
    // together, since both are read with the same index.
    stats.m_lowerNameEnds.push_back(static_cast<std::uint32_t>(lower.size()));
    stats.m_records.push_back(record);
}

} // namespace varkon::players

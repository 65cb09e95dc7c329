#include "players/player_table.h"

#include "text/codepage1251.h"
#include "text/number_text.h"

#include <stdexcept>

namespace varkon::players {
namespace {

std::uint8_t AppendDecimal(std::string& texts, std::int32_t value) {
    const std::string decimal = text::DecimalText(value);
    texts += decimal;
    return static_cast<std::uint8_t>(decimal.size());
}

} // namespace

TStat Stats::operator[](std::size_t index) const noexcept {
    const Record& record = m_records[index];
    const std::size_t textEnd = index + 1 < m_records.size() ? m_records[index + 1].textStart : m_texts.size();
    const std::size_t lowerStart = lowerNameStart(index);
    const std::size_t nameLength = m_lowerNameEnds[index] - lowerStart;
    const std::string_view texts = std::string_view(m_texts).substr(record.textStart, textEnd - record.textStart);
    TStat stat;
    stat.Name = texts.substr(0, nameLength);
    stat.NameLower = std::string_view(m_lowerNames).substr(lowerStart, nameLength);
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

void Stats::reserve(std::size_t players, std::size_t nameBytes, std::size_t textBytes) {
    m_records.reserve(players);
    m_lowerNameEnds.reserve(players);
    m_lowerNames.reserve(nameBytes);
    m_texts.reserve(textBytes);
}

void AddStat(Stats& stats, std::string_view name, std::int32_t karma, std::int32_t kills, std::int32_t fame,
             std::string_view guild) {
    Stats::Record record{};
    record.textStart = stats.m_texts.size();
    record.karma = karma;
    record.kills = kills;
    record.fame = fame;
    stats.m_texts += name;
    record.karmaLength = AppendDecimal(stats.m_texts, karma);
    record.killsLength = AppendDecimal(stats.m_texts, kills);
    record.fameLength = AppendDecimal(stats.m_texts, fame);
    stats.m_texts += guild;

    std::string& lower = stats.m_lowerNames;
    const std::size_t lowerStart = lower.size();
    lower += name;
    for (std::size_t i = lowerStart; i < lower.size(); ++i)
        lower[i] = static_cast<char>(text::LowerByte1251(static_cast<unsigned char>(lower[i])));
    stats.m_lowerNameEnds.push_back(lower.size());
    stats.m_records.push_back(record);
}

} // namespace varkon::players

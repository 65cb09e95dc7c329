// SPDX-License-Identifier: MIT
#include "page_generator.h"

#include "core/text/codepage1251.h"

#include <array>
#include <random>
#include <string_view>
#include <vector>

namespace varkon::tools {
namespace {

using text::Utf8ToCp1251;

// The entries and their order are part of the output: adding, removing or moving one changes the
// pages made from a given seed. The size must match the list, since a shorter list would leave
// empty entries for Pick to hand out.
constexpr std::array<std::string_view, 24> kLatinSyllables = {
    "al",  "bor", "ka",  "mir", "tan", "el", "dor", "ra",  "vin", "gar", "th",  "os",
    "lin", "da",  "rek", "zu",  "ian", "ko", "wen", "fal", "qu",  "ys",  "ard", "mo",
};

constexpr std::array<std::string_view, 24> kCyrillicSyllables = {
    "ал",  "бор", "ка", "мир", "ёж", "лё", "ра", "ви",   "гар", "ос",  "лин", "да",
    "рек", "зу",  "ян", "ко",  "щу", "ёл", "жё", "тень", "хан", "эль", "юр",  "ыш",
};

constexpr std::array<std::string_view, 10> kTitles = {
    "Sir ", "Лорд ", "[GM] ", "Lady ", "Мастер ", "xX", "Dr.", "Ёрл ", "_", "Old ",
};

// Names go into the page as they are, with no escaping, so an entry that needs an entity has to
// spell it out, as "Tom&amp;Jerry" does.
constexpr std::array<std::string_view, 8> kOddNames = {
    "D'Artagnan", "Mad \"Dog\"", "Tom&amp;Jerry", "Ёж-Ёжик", "Ночной_Охотник", "Ra-Ra 2", "ёЁёЁ", "Zz [AFK]",
};

constexpr std::array<std::string_view, 22> kGuilds = {
    "Knights",    "Рыцари Ночи", "Order of Dawn",  "Ёлки-Палки", "Shadow Hand", "Волки",       "Merchants",
    "Стражи",     "Black Rose",  "Братство Стали", "Ravens",     "Ёжики",       "Iron Fist",   "Северный Ветер",
    "Lost Souls", "Купцы",       "Dragons",        "Тёмный Лес", "Storm",       "Орден Света", "Twilight",
    "Щит",
};

// Written as attribute values without quotes, so an entry must not contain a blank or '>'.
constexpr std::array<std::string_view, 6> kColours = {
    "#c00000", "#008000", "#0000c0", "red", "#808080", "purple",
};

// Upper-case of the Windows-1251 small letters this generator uses.
char Upper1251(char c) {
    // char may be signed, in which case the Cyrillic bytes would be negative and fail the
    // comparisons below.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 'a' && byte <= 'z') return static_cast<char>(byte - 32);
    // The range 0xE0 to 0xFF lies 32 above its capitals: 0xE0 becomes 0xC0.
    if (byte >= 0xE0) return static_cast<char>(byte - 32);
    // The letter ё stands outside that range, and its capital is 16 lower, not 32.
    if (byte == 0xB8) return static_cast<char>(0xA8);
    return c;
}

class Generator {
public:
    // The tables are UTF-8 in the source and are converted once here. From then on a letter is a
    // single byte, which is what lets Word change case one char at a time.
    explicit Generator(std::uint32_t seed) : m_random(seed) {
        for (const auto s : kLatinSyllables) m_latin.push_back(Utf8ToCp1251(s));
        for (const auto s : kCyrillicSyllables) m_cyrillic.push_back(Utf8ToCp1251(s));
        for (const auto s : kTitles) m_titles.push_back(Utf8ToCp1251(s));
        for (const auto s : kOddNames) m_oddNames.push_back(Utf8ToCp1251(s));
        for (const auto s : kGuilds) m_guilds.push_back(Utf8ToCp1251(s));
    }

    std::string Response(std::size_t players) {
        std::string out;
        // Only an estimate to save reallocations: 300 players reserve 37,024 bytes. A longer page
        // still grows as needed.
        out.reserve(players * 120 + 1024);
        out += "HTTP/1.0 200 OK\r\n"
               "Server: varkon-web/1.4\r\n"
               "Content-Type: text/html; charset=windows-1251\r\n"
               "Cache-Control: no-cache\r\n"
               "Connection: close\r\n"
               "\r\n";
        out += Utf8ToCp1251("<html>\r\n"
                            "<head>\r\n"
                            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">\r\n"
                            "<title>Varkon: игроки в игре</title>\r\n"
                            "</head>\r\n"
                            "<body bgcolor=#ffffff>\r\n"
                            "<h2>Игроки в игре</h2>\r\n");
        // No line break may be added between here and the closing table tag, since the table has
        // to stay on one line.
        out += Utf8ToCp1251("<table border=1 cellspacing=0 cellpadding=2 width=100%>"
                            "<tr class=head><td><b>Имя</b></td><td><b>Карма</b></td><td><b>Убийства</b></td>"
                            "<td><b>Слава</b></td><td><b>Гильдия</b></td></tr>");
        for (std::size_t i = 0; i < players; ++i) {
            // Dropped rows come before players 5, 42, 79 and so on, so 300 players get 8 of them.
            // A page needs at least 6 players for the first and 228 for all seven kinds. The
            // offset also ensures that a row tag kind that needs a row before it has one.
            if (i % 37 == 5) DroppedRow(out);
            PlayerRow(out, i);
        }
        out += "</table>\r\n";
        // Counts the players asked for; the dropped rows are not included.
        out += Utf8ToCp1251("<p>Всего игроков: ") + std::to_string(players) + "</p>\r\n";
        out += "</body>\r\n</html>\r\n";
        return out;
    }

private:
    // A uniform value in [0, n) from one 32-bit draw; n must be at least 1.
    std::uint32_t Below(std::uint32_t n) {
        // Scales the draw instead of taking a remainder: a draw of 0x80000000 with n = 10 gives 5.
        // The standard fixes the sequence of std::mt19937 but not the results of its
        // distributions, so using one of those could give different pages with another library.
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(m_random()) * n) >> 32);
    }

    std::int64_t Between(std::int64_t low, std::int64_t high) {
        // Both ends are included, and high - low + 1 must fit in 32 bits: -999 to -1 makes 999
        // values, so Below returns 0 to 998.
        return low + static_cast<std::int64_t>(Below(static_cast<std::uint32_t>(high - low + 1)));
    }

    const std::string& Pick(const std::vector<std::string>& pool) {
        return pool[Below(static_cast<std::uint32_t>(pool.size()))];
    }

    std::string Word() {
        const auto& pool = Below(2) == 0 ? m_latin : m_cyrillic;
        std::string word;
        // One to three syllables, never none, which word[0] below depends on.
        const std::uint32_t syllables = 1 + Below(3);
        for (std::uint32_t i = 0; i < syllables; ++i) word += Pick(pool);
        // The syllables are stored in small letters, so leaving the word alone gives the all-small
        // form. The first three forms come up once in eight each; the other five draws capitalise
        // just the first letter.
        switch (Below(8)) {
        case 0: // all capitals
            for (char& c : word) c = Upper1251(c);
            break;
        case 1: // all small
            break;
        case 2: // random mixture
            // Takes one draw for each byte, so the length of the word shifts every later draw.
            for (char& c : word)
                if (Below(2) == 0) c = Upper1251(c);
            break;
        default: word[0] = Upper1251(word[0]); break;
        }
        return word;
    }

    std::string Name() {
        // The limits are cumulative. Of 100 values, 3 give an odd name, 12 two words, 10 a number
        // at the end, 7 a title in front and 68 a plain word; a draw of 20, for example, appends a
        // number.
        const std::uint32_t kind = Below(100);
        if (kind < 3) return Pick(m_oddNames);
        std::string name = Word();
        if (kind < 15)
            name += ' ' + Word();
        else if (kind < 25)
            name += std::to_string(Below(1000));
        else if (kind < 32)
            name = Pick(m_titles) + name;
        return name;
    }

    std::string NameCell(std::size_t index) {
        const std::string name = Name();
        const std::uint32_t kind = Below(20);
        if (kind < 11) return name;
        if (kind < 15) return "<a href=\"/char/?id=" + std::to_string(index + 1000) + "\">" + name + "</a>";
        // Drawn before the bold form is chosen, although that form does not use it. Moving the
        // draw would change everything that follows for the same seed.
        const std::string_view colour = kColours[Below(kColours.size())];
        if (kind < 18) return "<font color=" + std::string(colour) + ">" + name + "</font>";
        if (kind < 19) return "<b>" + name + "</b>";
        return "<a href=/char/?id=" + std::to_string(index + 1000) + "><font color=" + std::string(colour) + ">" +
               name + "</font></a>";
    }

    std::string Karma() {
        // Of 20 values, 14 give an ordinary karma, 5 a negative one and 1 a value from a far wider
        // range with up to seven digits.
        const std::uint32_t kind = Below(20);
        if (kind < 14) return std::to_string(Between(0, 2999));
        if (kind < 19) return std::to_string(Between(-999, -1));
        return std::to_string(Between(-2000000, 2000000));
    }

    std::string GuildCell() {
        const std::uint32_t kind = Below(20);
        // Stands for a player without a guild; the entity is written without its closing
        // semicolon.
        if (kind < 7) return "&nbsp";
        const std::uint32_t guild = Below(static_cast<std::uint32_t>(m_guilds.size()));
        // The id is the position in the pool plus one, so a guild has the same id in every row:
        // the first entry is id 1.
        if (kind < 17) return "<a href=\"/guild/?id=" + std::to_string(guild + 1) + "\">" + m_guilds[guild] + "</a>";
        return m_guilds[guild];
    }

    std::string RowTag() {
        // Counts every tag, including those that become align=left, so the classes follow the
        // position of the row: the first is r1, the second r0. Each form carries an attribute,
        // because a bare row tag would not start a row.
        ++m_rowTags;
        if (Below(10) == 0) return "<tr align=left>";
        return m_rowTags % 2 == 0 ? "<tr class=r0>" : "<tr class=r1>";
    }

    void PlayerRow(std::string& out, std::size_t index) {
        out += RowTag();
        out += "<td>" + NameCell(index) + "</td>";
        out += "<td>" + Karma() + "</td>";
        // The inner draw picks a ceiling from 1 to 2500 and the outer one a value below it, so
        // small numbers are far more common and 2499 is the highest.
        out += "<td>" + std::to_string(Below(Below(2500) + 1)) + "</td>";
        out += "<td>" + std::to_string(Below(Below(200000) + 1)) + "</td>";
        out += "<td>" + GuildCell() + "</td></tr>";
    }

    // A row that the page rules do not turn into a player; the kinds take turns so that a small page has each.
    void DroppedRow(std::string& out) {
        const std::string name = Name();
        // Drawn for every kind, even those that do not print it. Skipping it for some would change
        // the rest of the page for the same seed.
        const std::string kills = std::to_string(Below(500));
        switch (m_droppedRows++ % 7) {
        case 0: // grouping separator
            out += RowTag() + "<td>" + name + "</td><td>1,234</td><td>" + kills + "</td><td>10</td><td>&nbsp</td></tr>";
            break;
        case 1: // trailing blank and a text where a number belongs
            out += RowTag() + "<td>" + name + "</td><td>12 </td><td>n/a</td><td>7</td><td>&nbsp</td></tr>";
            break;
        case 2: // out of the 32-bit range
            // 2147483648 is 2^31, one more than a signed 32-bit number can hold.
            out += RowTag() + "<td>" + name + "</td><td>5</td><td>" + kills +
                   "</td><td>2147483648</td><td>&nbsp</td></tr>";
            break;
        case 3: // upper-case cell tags are no cells
            out += RowTag() + "<TD>" + name + "</TD><TD>5</TD><TD>" + kills + "</TD><TD>9</TD><TD>&nbsp</TD></tr>";
            break;
        case 4: // an attribute on a number cell
            out += RowTag() + "<td>" + name + "</td><td class=neg>-5</td><td>" + kills +
                   "</td><td>9</td><td>&nbsp</td></tr>";
            break;
        case 5: // a bare row tag does not start a row: its cells stay in the row before
            // Does not call RowTag, so the alternation of the row classes is not advanced by a row
            // that does not count as one.
            out += "<tr><td>" + name + "</td><td>1</td><td>" + kills + "</td><td>2</td><td>&nbsp</td></tr>";
            break;
        default: // number cells missing
            out += RowTag() + "<td>" + name + "</td><td>3</td></tr>";
            break;
        }
    }

    // The single source of chance for the whole page, so the order of the calls is part of the
    // output. Two draws whose order the language leaves open must not share an expression.
    std::mt19937 m_random;
    std::uint32_t m_rowTags = 0;
    std::uint32_t m_droppedRows = 0;
    std::vector<std::string> m_latin;
    std::vector<std::string> m_cyrillic;
    std::vector<std::string> m_titles;
    std::vector<std::string> m_oddNames;
    std::vector<std::string> m_guilds;
};

} // namespace

// A new Generator for each call, so neither the random state nor the row counters carry over from
// an earlier page.
std::string GenerateStatusPage(std::size_t players, std::uint32_t seed) {
    return Generator(seed).Response(players);
}

} // namespace varkon::tools

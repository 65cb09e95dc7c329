// SPDX-License-Identifier: MIT
#include "core/fetch/endpoint.h"

#include <cstdlib>
#include <utility>

#ifndef VARKON_STATUS_HOST
#error "VARKON_STATUS_HOST must be defined by the build"
#endif

namespace varkon::fetch {

namespace {

// The ranges are ASCII and independent of the locale, so bytes of a UTF-8 name outside ASCII are
// refused. A colon must stay refused too: HostHeaderText takes a colon in the host as the sign of
// an IPv6 address.
bool IsHostNameByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}

bool IsHostName(std::string_view text) {
    if (text.empty() || text.size() > 253 || text.front() == '.' || text.front() == '-') return false;
    for (char c : text) {
        if (!IsHostNameByte(c)) return false;
    }
    return true;
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A dotted decimal IPv4 address: four numbers 0-255 without leading zeros.
bool IsIpv4Text(std::string_view text) {
    int parts = 0;
    while (true) {
        std::size_t digits = 0;
        unsigned value = 0;
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
            value = value * 10 + unsigned(text[digits] - '0');
            // Stopping at the fourth digit keeps value at 999 or less, so it cannot overflow
            // however long the text is.
            if (++digits > 3) return false;
        }
        // A lone "0" passes while "01" does not. Zero digits means an empty part, as after the
        // last dot of "1.2.3.".
        if (digits == 0 || value > 255 || (digits > 1 && text[0] == '0')) return false;
        ++parts;
        text.remove_prefix(digits);
        if (text.empty()) return parts == 4;
        if (text.front() != '.' || parts == 4) return false;
        text.remove_prefix(1);
    }
}

// An IPv6 address in its text forms: eight groups of one to four hex digits, "::" once for a run
// of zero groups, and the last two groups as a dotted IPv4 address if wanted.
bool IsIpv6Literal(std::string_view text) {
    const std::size_t gap = text.find("::");
    // Searching from gap + 1 rather than gap + 2 also finds an overlapping pair, so ":::" is
    // refused.
    if (gap != std::string_view::npos && text.find("::", gap + 1) != std::string_view::npos) return false;
    // The groups on one side of the gap; -1 when malformed. An IPv4 tail counts as two groups.
    const auto groups = [](std::string_view side, bool last) -> int {
        if (side.empty()) return 0;
        int count = 0;
        while (true) {
            const std::size_t colon = side.find(':');
            const std::string_view group = side.substr(0, colon);
            if (colon == std::string_view::npos && last && group.find('.') != std::string_view::npos)
                return IsIpv4Text(group) ? count + 2 : -1;
            // An empty group here comes from a single colon at the start or end of a side, as in
            // "1:".
            if (group.empty() || group.size() > 4) return -1;
            for (char c : group) {
                if (!IsHexDigit(c)) return -1;
            }
            ++count;
            if (colon == std::string_view::npos) return count;
            side.remove_prefix(colon + 1);
        }
    };
    if (gap == std::string_view::npos) return groups(text, true) == 8;
    const int before = groups(text.substr(0, gap), false);
    const int after = groups(text.substr(gap + 2), true);
    // The gap has to stand for at least one group, so the written ones may number 7 at most. "::"
    // alone gives 0 + 0 and passes.
    return before >= 0 && after >= 0 && before + after <= 7;
}

std::optional<std::uint16_t> ParsePort(std::string_view text) {
    // Five digits are enough for 65535 and keep value at 99999 or less. Leading zeros count
    // towards the five: "00080" is port 80, "000080" is refused.
    if (text.empty() || text.size() > 5) return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + unsigned(c - '0');
    }
    if (value == 0 || value > 65535) return std::nullopt;
    return std::uint16_t(value);
}

// The port text of a setting whose server part is well formed and whose port is all digits but
// outside 1-65535; nullopt for any other setting.
std::optional<std::string_view> OutOfRangePort(std::string_view setting) {
    // When "]:" is missing, find gives npos and the + 1 wraps it to 0, which the next line refuses
    // together with a setting that starts with a colon.
    const std::size_t colon = !setting.empty() && setting.front() == '[' ? setting.find("]:") + 1 : setting.find(':');
    if (colon == 0 || colon == std::string_view::npos) return std::nullopt;
    const std::string_view port = setting.substr(colon + 1);
    if (port.empty() || !ParseServerSetting(setting.substr(0, colon))) return std::nullopt;
    unsigned long long value = 0;
    for (char c : port) {
        if (c < '0' || c > '9') return std::nullopt;
        // Once value has passed 65535 it stops growing, so a port of any number of digits cannot
        // overflow it; the remaining characters are still checked to be digits.
        if (value <= 65535) value = value * 10 + unsigned(c - '0');
    }
    // A port refused only for its length, such as "000080", has a value in range and gets the
    // general complaint instead.
    if (value >= 1 && value <= 65535) return std::nullopt;
    return port;
}

} // namespace

Endpoint DefaultEndpoint() {
    return Endpoint{VARKON_STATUS_HOST, 80};
}

// An IPv6 address without brackets fails here: "fe80::1" is split at its first colon into the name
// "fe80" and the port text ":1", which ParsePort refuses.
std::optional<Endpoint> ParseServerSetting(std::string_view setting) {
    Endpoint endpoint;
    std::string_view rest;
    if (!setting.empty() && setting.front() == '[') {
        const auto close = setting.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        const std::string_view address = setting.substr(1, close - 1);
        if (!IsIpv6Literal(address)) return std::nullopt;
        endpoint.host = std::string(address);
        rest = setting.substr(close + 1);
    } else {
        const auto colon = setting.find(':');
        const std::string_view name = setting.substr(0, colon);
        if (!IsHostName(name)) return std::nullopt;
        endpoint.host = std::string(name);
        // rest keeps its colon so that "host:" (an empty port, refused) stays distinct from "host"
        // (no port, default 80).
        rest = colon == std::string_view::npos ? std::string_view{} : setting.substr(colon);
    }
    if (!rest.empty()) {
        // Only the bracketed form can fail this test, as in "[::1]x"; after a name, rest starts at
        // the colon found.
        if (rest.front() != ':') return std::nullopt;
        const auto port = ParsePort(rest.substr(1));
        if (!port) return std::nullopt;
        endpoint.port = *port;
    }
    return endpoint;
}

std::optional<Endpoint> ServerFromSetting(const char* setting) {
    if (setting == nullptr || *setting == '\0') return DefaultEndpoint();
    return ParseServerSetting(setting);
}

namespace {

// The value as the complaints quote it: a control character becomes "?".
std::string ShownSetting(std::string_view setting) {
    std::string shown;
    // The cast matters where char is signed: without it the bytes of UTF-8 text from 0x80 up would
    // be negative and turn into "?". Replacing line ends keeps the complaint on one line.
    for (char c : setting) shown += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    return shown;
}

} // namespace

std::string InvalidSettingMessage(std::string_view setting) {
    const std::string head =
        std::string(kStatusServerVariable) + "=\"" + ShownSetting(setting) + "\" is not a valid server: ";
    // The literal is split after the dash because a hex escape takes in every hex digit that
    // follows, so "65535" would otherwise become part of it.
    if (const auto port = OutOfRangePort(setting))
        return head + "the port " + std::string(*port) +
               " is outside 1\xE2\x80\x93"
               "65535";
    return head + "expected HOST[:PORT], an IPv6 address as [ADDRESS][:PORT]";
}

std::string InvalidSettingBoxText(std::string_view setting) {
    const std::string head =
        "Сервер в " + std::string(kStatusServerVariable) + "=\"" + ShownSetting(setting) + "\" задан неверно: ";
    if (const auto port = OutOfRangePort(setting))
        return head + "порт " + std::string(*port) +
               " вне 1\xE2\x80\x93"
               "65535";
    return head + "нужно ХОСТ[:ПОРТ], адрес IPv6 \xE2\x80\x94 [АДРЕС][:ПОРТ]";
}

ServerSetting StatusServerFromEnvironment() {
    const char* setting = std::getenv(kStatusServerVariable);
    if (auto endpoint = ServerFromSetting(setting)) return {std::move(endpoint), {}, {}};
    // setting cannot be null here, since ServerFromSetting answers null with the default endpoint.
    return {std::nullopt, InvalidSettingMessage(setting), InvalidSettingBoxText(setting)};
}

// The parser stores an IPv6 address without its brackets, so they are put back here: host "::1"
// with port 8080 gives "[::1]:8080", and with port 80 "[::1]".
std::string HostHeaderText(const Endpoint& endpoint) {
    const bool ipv6 = endpoint.host.find(':') != std::string::npos;
    std::string text;
    if (ipv6) text += '[';
    text += endpoint.host;
    if (ipv6) text += ']';
    // HTTP names the port in the Host line unless it is the scheme's own, 80.
    if (endpoint.port != 80) {
        text += ':';
        text += std::to_string(endpoint.port);
    }
    return text;
}

} // namespace varkon::fetch

// SPDX-License-Identifier: MIT
#include "fetch/endpoint.h"

#include <arpa/inet.h>

#include <cstdlib>
#include <utility>

#ifndef VARKON_STATUS_HOST
#error "VARKON_STATUS_HOST must be defined by the build"
#endif

namespace varkon::fetch {

namespace {

// Turns a server setting into an Endpoint, and an endpoint's host back into Host header text.
// StatusServerFromEnvironment reads the variable and hands it to ServerFromSetting, which answers
// a null or empty setting with the build's default and leaves other text to ParseServerSetting.
// That splits host from port and has the helpers check each part; a refusal travels up as nullopt
// and becomes a message in the environment reader.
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

bool IsIpv6Literal(std::string_view text) {
    if (text.empty() || text.size() >= INET6_ADDRSTRLEN) return false;
    // inet_pton needs a terminated string, which a view into the setting is not.
    std::string copy(text);
    unsigned char address[16];
    return inet_pton(AF_INET6, copy.c_str(), address) == 1;
}

std::optional<quint16> ParsePort(std::string_view text) {
    // Five digits at most keep value within 99999, so the sum cannot overflow; "70000" gets
    // through here and fails the range check below.
    if (text.empty() || text.size() > 5) return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + unsigned(c - '0');
    }
    if (value == 0 || value > 65535) return std::nullopt;
    return quint16(value);
}

} // namespace

Endpoint DefaultEndpoint() {
    return Endpoint{VARKON_STATUS_HOST, 80};
}

std::optional<Endpoint> ParseServerSetting(std::string_view setting) {
    Endpoint endpoint;
    std::string_view rest;
    // Brackets keep an address's own colons apart from the port's: "[::1]:8080" gives host "::1"
    // and rest ":8080".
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
        // rest keeps its colon, as in the bracket branch, so "host:" reaches ParsePort with empty
        // text and is refused.
        rest = colon == std::string_view::npos ? std::string_view{} : setting.substr(colon);
    }
    if (!rest.empty()) {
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

std::string InvalidSettingMessage(std::string_view setting) {
    std::string shown;
    // The cast matters where char is signed: bytes from 0x80 up would be negative and count as
    // control characters.
    for (char c : setting) shown += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    return std::string(kStatusServerVariable) + "=\"" + shown +
           "\" is not a valid server: expected HOST[:PORT], an IPv6 address as [ADDRESS][:PORT]";
}

ServerSetting StatusServerFromEnvironment() {
    const char* setting = std::getenv(kStatusServerVariable);
    if (auto endpoint = ServerFromSetting(setting)) return {std::move(endpoint), {}};
    // setting is not null here, since ServerFromSetting answers null with the default endpoint.
    return {std::nullopt, InvalidSettingMessage(setting)};
}

std::string HostHeaderText(const Endpoint& endpoint) {
    if (endpoint.host.find(':') != std::string::npos) return "[" + endpoint.host + "]";
    return endpoint.host;
}

} // namespace varkon::fetch

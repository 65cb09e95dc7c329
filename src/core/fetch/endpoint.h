// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Where the status page is fetched from: the host name fixed at build time on port 80,
// or the server named by the environment variable VARKON_STATUS_SERVER.
namespace varkon::fetch {

// A status server: a host name or an address literal (IPv6 without brackets) and a TCP port.
struct Endpoint {
    std::string host;
    std::uint16_t port = 80;
};

// The name of the one environment variable the program reads.
inline constexpr const char* kStatusServerVariable = "VARKON_STATUS_SERVER";

// The host fixed at build time (CMake cache variable VARKON_STATUS_HOST) on port 80.
Endpoint DefaultEndpoint();

// Parses "HOST[:PORT]" (IPv6 literal as "[::1]" or "[::1]:8080", PORT 1-65535, default 80); nullopt when malformed.
std::optional<Endpoint> ParseServerSetting(std::string_view setting);

// The server for a value of VARKON_STATUS_SERVER: DefaultEndpoint when null or empty, nullopt when malformed.
std::optional<Endpoint> ServerFromSetting(const char* setting);

// The one-line complaint (no line end) about a malformed VARKON_STATUS_SERVER value.
std::string InvalidSettingMessage(std::string_view setting);

// The same complaint in Russian, as a window's error box shows it among the program's other texts.
std::string InvalidSettingBoxText(std::string_view setting);

// The server named by the environment, or the complaint about a malformed value for the program to show.
struct ServerSetting {
    std::optional<Endpoint> server;
    std::string complaint; // InvalidSettingMessage of the value when server is empty
    std::string boxText;   // InvalidSettingBoxText of the value when server is empty
};

// ServerFromSetting of VARKON_STATUS_SERVER, with the complaint when its value is malformed.
ServerSetting StatusServerFromEnvironment();

// The Host header's value: "host" for names and IPv4, "[host]" for an IPv6 literal, then ":port" unless the port is 80.
std::string HostHeaderText(const Endpoint& endpoint);

} // namespace varkon::fetch

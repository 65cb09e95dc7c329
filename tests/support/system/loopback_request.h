// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

namespace varkon::testsupport {

// The whole request the programs send to a status server on 127.0.0.1 at port, written out
// byte for byte: the Host line names the port.
inline std::string LoopbackRequest(std::uint16_t port) {
    return "GET /status/ HTTP/1.0\r\n"
           "Host: 127.0.0.1:" +
           std::to_string(port) +
           "\r\n"
           "Accept: text/html, */*\r\n"
           "User-Agent: Mozilla/3.0 (compatible; VarkonSocket)\r\n"
           "\r\n";
}

} // namespace varkon::testsupport

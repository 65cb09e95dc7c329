// SPDX-License-Identifier: MIT
#pragma once

#include <winsock2.h>

#include <cstdint>
#include <string>

// A listening TCP socket on 127.0.0.1 with a port of the system's choice, for a test's own server. It keeps
// Windows Sockets started while it lives.
class LoopbackListener {
public:
    LoopbackListener();
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    // Stops listening, which also ends an accept waiting on another thread; closing twice does nothing.
    void close();

    SOCKET socket() const { return m_socket; }
    std::uint16_t port() const { return m_port; }

private:
    SOCKET m_socket = INVALID_SOCKET;
    std::uint16_t m_port = 0;
};

// Reads a request from peer up to its empty line, or all there was when the peer stopped first.
std::string ReadRequest(SOCKET peer);

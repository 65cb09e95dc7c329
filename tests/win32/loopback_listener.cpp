// SPDX-License-Identifier: MIT
#include "loopback_listener.h"

#include <ws2tcpip.h>

// Opens a loopback TCP listener for tests and reads a request's head from a connected peer.
// Winsock must start before the socket is made, and the port is known only after bind, when
// getsockname reports what the system chose.
LoopbackListener::LoopbackListener() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    m_socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int length = sizeof address;
    getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    listen(m_socket, 4);
}

LoopbackListener::~LoopbackListener() {
    close();
    WSACleanup();
}

void LoopbackListener::close() {
    if (m_socket != INVALID_SOCKET) closesocket(m_socket);
    m_socket = INVALID_SOCKET;
}

std::string ReadRequest(SOCKET peer) {
    std::string request;
    char buffer[512];
    // Searches all the text so far, so an end mark split between two reads is found.
    while (request.find("\r\n\r\n") == std::string::npos) {
        const int count = recv(peer, buffer, sizeof buffer, 0);
        if (count <= 0) break;
        request.append(buffer, static_cast<std::size_t>(count));
    }
    return request;
}

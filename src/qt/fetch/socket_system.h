// SPDX-License-Identifier: MIT
#pragma once

#include <sys/socket.h>
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace varkon::fetch {

// What a blocking name lookup found: the addresses in the system's order, or why there are none.
struct ResolvedHost {
    int error = 0; // 0, or getaddrinfo's EAI_* code
    std::vector<sockaddr_storage> addresses;
};

// Every call the client socket makes to the system, in one table, so that a test can fail
// any of them. Each entry has the system call's contract (result, errno); the real table
// passes straight through, and one indirect call per system call costs nothing next to the
// call itself.
struct SocketSystem {
    std::function<int(int domain, int type, int protocol)> socket;
    std::function<int(int descriptor, const sockaddr* address, socklen_t length)> connect;
    std::function<int(int descriptor, int level, int name, void* value, socklen_t* length)> getsockopt;
    std::function<int(int descriptor, sockaddr* address, socklen_t* length)> getpeername;
    std::function<ssize_t(int descriptor, const void* bytes, std::size_t size, int flags)> send;
    std::function<ssize_t(int descriptor, void* bytes, std::size_t size, int flags)> recv;
    std::function<int(int descriptor)> close;
    // Looks host up for a TCP connection and waits for the answer; the socket calls it on a thread of its own.
    std::function<ResolvedHost(const std::string& host)> resolve;
};

// The table of the real system calls (getaddrinfo for the lookup).
const SocketSystem& RealSocketSystem();

} // namespace varkon::fetch

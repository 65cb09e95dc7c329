// SPDX-License-Identifier: MIT
#pragma once

#include <sys/socket.h>
#include <sys/types.h>

#include <cstddef>
#include <functional>

class QHostInfo;
class QObject;
class QString;

namespace varkon::fetch {

// Every call the client socket makes to the system, in one table, so that a test can fail
// any of them or replace the network with a script. Each entry has the system call's
// contract (result, errno); the real table passes straight through, and one indirect call
// per system call costs nothing next to the call itself.
struct SocketSystem {
    std::function<int(int domain, int type, int protocol)> socket;
    std::function<int(int descriptor, const sockaddr* address, socklen_t length)> connect;
    std::function<int(int descriptor, int level, int name, void* value, socklen_t* length)> getsockopt;
    std::function<int(int descriptor, sockaddr* address, socklen_t* length)> getpeername;
    std::function<ssize_t(int descriptor, const void* bytes, std::size_t size, int flags)> send;
    std::function<ssize_t(int descriptor, void* bytes, std::size_t size, int flags)> recv;
    std::function<int(int descriptor)> close;
    // Looks a host name up in the background; done runs later on context's thread unless context is gone first.
    std::function<void(const QString& host, QObject* context, std::function<void(const QHostInfo&)> done)> lookupHost;
};

// The table of the real system calls and Qt's background name lookup.
const SocketSystem& RealSocketSystem();

} // namespace varkon::fetch

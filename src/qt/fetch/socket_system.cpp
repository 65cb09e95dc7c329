// SPDX-License-Identifier: MIT
#include "qt/fetch/socket_system.h"

#include <netdb.h>
#include <unistd.h>

#include <cstring>

namespace varkon::fetch {

namespace {

// Looks up a host with getaddrinfo, copying the addresses into a result that owns them, and offers
// this lookup beside the plain socket calls in one shared table built on first use.
ResolvedHost Resolve(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // With no socket type set, getaddrinfo may list the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    ResolvedHost answer;
    answer.error = ::getaddrinfo(host.c_str(), nullptr, &hints, &list);
    if (answer.error != 0) return answer;
    for (const addrinfo* entry = list; entry; entry = entry->ai_next) {
        if (entry->ai_addrlen > sizeof(sockaddr_storage)) continue;
        sockaddr_storage address{};
        std::memcpy(&address, entry->ai_addr, entry->ai_addrlen);
        answer.addresses.push_back(address);
    }
    ::freeaddrinfo(list);
    return answer;
}

} // namespace

const SocketSystem& RealSocketSystem() {
    static const SocketSystem real{
        ::socket, ::connect, ::getsockopt, ::getpeername, ::send, ::recv, ::close, Resolve,
    };
    return real;
}

} // namespace varkon::fetch

// SPDX-License-Identifier: MIT
// Preloaded into a program under test (LD_PRELOAD): the host name lookup of kStalledHost
// answers only after a minute, so that a test can watch the program give up waiting for it.
// Every other lookup goes to the system's resolver.
#include <dlfcn.h>
#include <netdb.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr const char* kStalledHost = "stalled-lookup.invalid";

using GetAddrInfo = int (*)(const char*, const char*, const addrinfo*, addrinfo**);

} // namespace

extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result) {
    if (node != nullptr && std::strcmp(node, kStalledHost) == 0) {
        ::sleep(60);
        return EAI_AGAIN;
    }
    static const auto next = reinterpret_cast<GetAddrInfo>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    return next(node, service, hints, result);
}

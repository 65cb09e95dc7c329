// SPDX-License-Identifier: MIT
#include "system_calls.h"

#include <cstdlib>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#endif

namespace varkon::testsupport {

void SetEnvironmentValue(const char* name, const char* value) {
#ifdef _WIN32
    // An empty value removes the variable here; the program reads a missing and an empty value alike.
    _putenv_s(name, value ? value : "");
#else
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}

bool SystemParsesIpv6Address(const std::string& text) {
    unsigned char address[16];
    return inet_pton(AF_INET6, text.c_str(), address) == 1;
}

} // namespace varkon::testsupport

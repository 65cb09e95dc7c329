// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// The few system calls the core's tests make, behind one contract each, so that the tests are the same code on
// every system.
namespace varkon::testsupport {

// Sets the environment variable name to value for this process; a null value removes it.
void SetEnvironmentValue(const char* name, const char* value);

// Whether the system's own address parser takes text for an IPv6 address.
bool SystemParsesIpv6Address(const std::string& text);

} // namespace varkon::testsupport

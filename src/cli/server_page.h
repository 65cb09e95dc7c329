#pragma once

#include <optional>
#include <string>

namespace varkon::cli {

// Fetches the status page once from the status server (VARKON_STATUS_SERVER or the built-in one), showing the status texts on standard error when it is a terminal; nullopt after saying why on standard error. An invalid VARKON_STATUS_SERVER exits with status 2.
std::optional<std::string> FetchServerPage(int& argc, char** argv, const char* program);

} // namespace varkon::cli

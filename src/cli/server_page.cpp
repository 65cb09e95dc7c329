#include "cli/server_page.h"

#include "cli/page_file.h"
#include "fetch/endpoint.h"
#include "fetch/fetch_once.h"
#include "fetch/status_fetch.h"
#include "text/codepage1251.h"

#include <QCoreApplication>

#include <cstdio>

#include <unistd.h>

namespace varkon::cli {

static_assert(fetch::StatusFetch::kMaxPageBytes == kMaxPageFileBytes, "a saved answer has the bound of a fetched one");

std::optional<std::string> FetchServerPage(int& argc, char** argv, const char* program)
{
    const fetch::Endpoint server = fetch::StatusServerOrExit();
    QCoreApplication application(argc, argv);
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    const fetch::FetchOutcome outcome = fetch::FetchOnce(server, [terminal](const std::string& text) {
        if (terminal)
            std::fprintf(stderr, "%s\n", text::Cp1251ToUtf8(text).c_str());
    });
    if (!outcome.error.empty()) {
        std::fprintf(stderr, "%s: %s\n", program, text::Cp1251ToUtf8(outcome.error).c_str());
        return std::nullopt;
    }
    if (!outcome.page) {
        std::fprintf(stderr, "%s: the status server %s port %u closed the connection without sending anything\n",
                     program, server.host.c_str(), unsigned(server.port));
        return std::nullopt;
    }
    return outcome.page;
}

} // namespace varkon::cli

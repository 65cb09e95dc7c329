#include "fetch/fetch_once.h"

#include "report/error_reporter.h"
#include "fetch/status_fetch.h"

#include <QEventLoop>

namespace varkon::fetch {

namespace {

class FirstErrorReporter : public report::ErrorReporter {
public:
    void reportError(const std::string& message) override
    {
        if (m_first.empty())
            m_first = message;
    }
    const std::string& first() const { return m_first; }

private:
    std::string m_first;
};

} // namespace

FetchOutcome FetchOnce(const Endpoint& server, const std::function<void(const std::string& cp1251)>& onStatus)
{
    QEventLoop loop;
    bool ended = false;
    FetchOutcome outcome;
    FirstErrorReporter errors;
    StatusFetch fetch(server, errors);
    QObject::connect(&fetch, &StatusFetch::statusText, [&](const std::string& text) {
        if (onStatus)
            onStatus(text);
    });
    QObject::connect(&fetch, &StatusFetch::pageReceived, [&](const std::string& page) { outcome.page = page; });
    // A failure's report follows the end within the same call, so it is recorded before the loop returns.
    QObject::connect(&fetch, &StatusFetch::fetchEnded, [&] {
        ended = true;
        loop.quit();
    });
    fetch.N1Click();
    if (!ended)
        loop.exec();
    outcome.error = errors.first();
    return outcome;
}

} // namespace varkon::fetch

#include "fetch/fetch_once.h"

#include "fetch/client_socket.h"
#include "fetch/error_reporter.h"
#include "fetch/status_fetch.h"

#include <QEventLoop>

namespace varkon::fetch {

namespace {

class FirstErrorReporter : public ErrorReporter {
public:
    explicit FirstErrorReporter(std::function<void()> onError)
        : m_onError(std::move(onError))
    {
    }
    void reportError(const std::string& message) override
    {
        if (m_first.empty())
            m_first = message;
        m_onError();
    }
    const std::string& first() const { return m_first; }

private:
    std::function<void()> m_onError;
    std::string m_first;
};

} // namespace

FetchOutcome FetchOnce(const Endpoint& server, const std::function<void(const std::string& cp1251)>& onStatus)
{
    QEventLoop loop;
    bool ended = false;
    const auto end = [&] {
        ended = true;
        loop.quit();
    };
    FetchOutcome outcome;
    FirstErrorReporter errors(end);
    StatusFetch fetch(server, errors);
    QObject::connect(&fetch, &StatusFetch::statusText, [&](const std::string& text) {
        if (onStatus)
            onStatus(text);
    });
    QObject::connect(&fetch, &StatusFetch::pageReceived, [&](const std::string& page) { outcome.page = page; });
    // Connected after the fetch's own handler, so the page is handed over before the end.
    QObject::connect(&fetch.clientSocket(), &ClientSocket::disconnected, end);
    fetch.N1Click();
    if (!ended)
        loop.exec();
    outcome.error = errors.first();
    return outcome;
}

} // namespace varkon::fetch

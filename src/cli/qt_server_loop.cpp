// SPDX-License-Identifier: MIT
// The command's fetches on Linux: a Qt event loop, the Qt adapter on POSIX sockets, and SIGINT and SIGTERM.
#include "cli/server_loop.h"

#include "cli/stop_signals.h"
#include "qt/fetch/fetch_once.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <utility>

namespace varkon::cli {
namespace {

// Hands each fetch to FetchOnce and runs each wait in a local QEventLoop, under one
// QCoreApplication that lives as long as the object. Until catchStopSignals() is called,
// m_stopSignals is null and neither has a stop source; afterwards both are given its stopRequested
// signal.
class QtServerLoop final : public ServerLoop {
public:
    // QCoreApplication keeps the reference to argc, so argc and argv must outlive this object.
    QtServerLoop(fetch::Endpoint server, std::chrono::seconds timeout, int& argc, char** argv)
        : m_server(std::move(server)), m_timeout(timeout), m_application(argc, argv) {}

    fetch::FetchResult fetch(const std::function<void(const std::string& utf8)>& onStatus) override {
        return fetch::FetchOnce(m_server, onStatus, m_timeout, m_stopSignals.get(),
                                m_stopSignals ? SIGNAL(stopRequested()) : nullptr);
    }

    void catchStopSignals() override {
        if (!m_stopSignals) m_stopSignals = std::make_unique<StopSignals>();
    }

    bool stopped() const override { return m_stopSignals && m_stopSignals->stopped(); }

    void runUntil(std::chrono::steady_clock::time_point moment) override {
        // Rounded up: 0.4 ms left becomes a 1 ms timer, where rounding down would give 0 and
        // return before the moment.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(moment - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        QEventLoop loop;
        QTimer::singleShot(left, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        if (m_stopSignals) QObject::connect(m_stopSignals.get(), &StopSignals::stopRequested, &loop, &QEventLoop::quit);
        loop.exec();
    }

private:
    fetch::Endpoint m_server;
    std::chrono::seconds m_timeout;
    QCoreApplication m_application;
    // Declared after m_application so that it is destroyed first, while the application its
    // notifier relies on still exists.
    std::unique_ptr<StopSignals> m_stopSignals;
};

} // namespace

std::unique_ptr<ServerLoop> MakeServerLoop(fetch::Endpoint server, std::chrono::seconds timeout, int& argc,
                                           char** argv) {
    return std::make_unique<QtServerLoop>(std::move(server), timeout, argc, argv);
}

} // namespace varkon::cli

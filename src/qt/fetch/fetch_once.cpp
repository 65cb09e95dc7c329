// SPDX-License-Identifier: MIT
#include "qt/fetch/fetch_once.h"

#include "core/fetch/fetch_machine.h"
#include "qt/fetch/client_socket.h"

#include <QEventLoop>

namespace varkon::fetch {

FetchResult FetchOnce(const Endpoint& server, const std::function<void(const std::string& utf8)>& onStatus,
                      std::chrono::seconds timeout, const QObject* stopper, const char* stopSignal) {
    QEventLoop loop;
    // A failure's report follows the end within the same event, so it is collected before the loop returns.
    FetchCollector collector(onStatus, [&loop] { loop.quit(); });
    ClientSocket socket(nullptr, RealSocketSystem());
    FetchMachine machine(server, socket, collector, timeout);
    socket.setEventSink(&machine);
    if (stopper && stopSignal) QObject::connect(stopper, stopSignal, &loop, SLOT(quit()));
    machine.handle(event::RefreshOrStop{});
    if (!collector.ended()) loop.exec();
    if (!collector.ended()) {
        machine.handle(event::GiveUp{});
        return {};
    }
    return collector.take();
}

} // namespace varkon::fetch

// SPDX-License-Identifier: MIT
#include "fetch/socket_system.h"

#include <QHostInfo>

#include <unistd.h>

#include <utility>

namespace varkon::fetch {

// Builds the table once, on the first call, and returns the same object every time, so a reference
// to it stays good until static objects are destroyed.
const SocketSystem& RealSocketSystem() {
    static const SocketSystem real{
        ::socket,
        ::connect,
        ::getsockopt,
        ::getpeername,
        ::send,
        ::recv,
        ::close,
        [](const QString& host, QObject* context, std::function<void(const QHostInfo&)> done) {
            QHostInfo::lookupHost(host, context, std::move(done));
        },
    };
    return real;
}

} // namespace varkon::fetch

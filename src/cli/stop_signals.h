// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <csignal>

class QSocketNotifier;

namespace varkon::cli {

// SIGINT and SIGTERM as a request to stop, seen on the Qt event loop: the signal handler only
// sets a flag and writes a byte to a pipe, so the program stops between two of its own steps,
// never inside one, and returns from main as usual. The handlers that were there before come
// back when the object goes.
class StopSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; a QCoreApplication must exist. One instance at a time.
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

    // True once a stop signal came.
    bool stopped() const;

signals:
    // A stop signal came (emitted on the event loop, once per signal).
    void stopRequested();

private:
    void onSignalByte();

    int m_pipe[2] = {-1, -1};
    QSocketNotifier* m_notifier = nullptr;
    struct sigaction m_previousInterrupt {};
    struct sigaction m_previousTerminate {};
    bool m_installed = false;
};

} // namespace varkon::cli

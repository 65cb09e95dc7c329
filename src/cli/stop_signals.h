// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class QSocketNotifier;

namespace varkon::cli {

// SIGINT and SIGTERM as a request to stop, seen on the Qt event loop: the signal handler only
// writes a byte to a pipe, so the program stops between two of its own steps, never inside one.
class StopSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; a QCoreApplication must exist. One instance at a time.
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

    // True once a stop signal came and the event loop saw it.
    bool stopped() const { return m_stopped; }

signals:
    // A stop signal came; every running event loop of the application has been told to end.
    void stopRequested();

private:
    void onSignalByte();

    int m_pipe[2] = {-1, -1};
    QSocketNotifier* m_notifier = nullptr;
    bool m_stopped = false;
};

} // namespace varkon::cli

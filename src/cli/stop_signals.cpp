// SPDX-License-Identifier: MIT
#include "cli/stop_signals.h"

#include <QSocketNotifier>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace varkon::cli {
namespace {

// Carries SIGINT and SIGTERM from a signal handler to the Qt event loop. The handler sets a flag
// and writes a byte to a pipe; the notifier on the read end then calls onSignalByte(), which emits
// stopRequested(). The flag and the write end are globals because a handler is passed no object.
volatile std::sig_atomic_t g_stopRequested = 0;
volatile std::sig_atomic_t g_signalPipe = -1;

extern "C" void NoteStopSignal(int) {
    // write() may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    g_stopRequested = 1;
    const int pipe = g_signalPipe;
    if (pipe >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(pipe, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
    g_stopRequested = 0;
    // Non-blocking, so that a full pipe cannot hold up the handler and the draining read ends once
    // the pipe is empty.
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    g_signalPipe = m_pipe[1];
    m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &StopSignals::onSignalByte);
    struct sigaction action {};
    action.sa_handler = NoteStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &m_previousInterrupt);
    ::sigaction(SIGTERM, &action, &m_previousTerminate);
    m_installed = true;
}

StopSignals::~StopSignals() {
    if (m_installed) {
        ::sigaction(SIGINT, &m_previousInterrupt, nullptr);
        ::sigaction(SIGTERM, &m_previousTerminate, nullptr);
    }
    // Cleared before the ends are closed, so that the handler cannot write to a closed descriptor.
    g_signalPipe = -1;
    for (const int end : m_pipe) {
        if (end >= 0) ::close(end);
    }
}

bool StopSignals::stopped() const {
    return g_stopRequested != 0;
}

void StopSignals::onSignalByte() {
    char bytes[16];
    while (::read(m_pipe[0], bytes, sizeof bytes) > 0) {
    }
    emit stopRequested();
}

} // namespace varkon::cli

// SPDX-License-Identifier: MIT
#pragma once

#include "core/fetch/fetch_machine.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>

namespace varkon::testsupport {

// Stands between a connection's adapter and the fetch machine: passes every event on, and keeps the bytes the
// machine counted for its current fetch, as the machine keeps them (a stopped fetch's until the next connection),
// so that a test sees what a handed-over table was read from.
class ReceivedBytes : public fetch::EventSink {
public:
    explicit ReceivedBytes(fetch::FetchMachine& machine) : m_machine(machine) {}

    void handle(const fetch::FetchEvent& event) override {
        if (const auto* received = std::get_if<fetch::event::Received>(&event)) {
            // The bytes are kept before the machine handles them, as it counts them before it shows the count; they
            // go again when it did not take them.
            const std::uint64_t before = m_machine.receivedBytes();
            const std::size_t size = received->bytes.size();
            const bool counts = m_machine.isConnected() && received->attempt == m_machine.attempt();
            const std::size_t at = m_bytes.size();
            if (counts) m_bytes += received->bytes;
            m_machine.handle(event);
            if (counts && m_machine.receivedBytes() != before + size && m_bytes.size() == at + size) m_bytes.resize(at);
            return;
        }
        const auto* connected = std::get_if<fetch::event::Connected>(&event);
        const bool connects = connected && connected->attempt == m_machine.attempt() &&
                              m_machine.stage() == fetch::FetchMachine::Stage::Connecting;
        m_machine.handle(event);
        if (connects) m_bytes.clear();
    }

    // The machine's room, so that an adapter's bytes reach it in place as they would without this sink.
    std::span<char> receiveRoom() override { return m_machine.receiveRoom(); }

    // The bytes of the current (or last) fetch that the machine took in.
    const std::string& bytes() const { return m_bytes; }

private:
    fetch::FetchMachine& m_machine;
    std::string m_bytes;
};

} // namespace varkon::testsupport

// SPDX-License-Identifier: MIT
#include "core/players/page_receiver.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

namespace varkon::players {

PageReceiver::PageReceiver(TableBlockCache* blocks, std::uint64_t threadFrom)
    : m_threadFrom(threadFrom), m_stream(blocks) {}

PageReceiver::~PageReceiver() {
    stopReading(false);
}

void PageReceiver::expect(std::uint64_t bytes) {
    if (!m_reader.joinable()) {
        m_stream.expect(bytes);
        return;
    }
    const std::lock_guard lock(m_mutex);
    m_expected = bytes;
    m_expectedChanged = true;
}

std::span<char> PageReceiver::room() {
    // The ring's blocks are the system's, not the tables' cache: they would take a table block's place there.
    if (m_ring.empty()) m_ring.resize(kRingBytes);
    std::uint64_t read;
    {
        std::unique_lock lock(m_mutex);
        m_slicesRead.wait(lock, [this] { return m_received - m_read < kRingBytes; });
        read = m_read;
    }
    const std::size_t at = static_cast<std::size_t>(m_received % kRingBytes);
    const std::size_t free = kRingBytes - static_cast<std::size_t>(m_received - read);
    return {m_ring.data() + at, std::min({free, kRingBytes - at, kMaxRoom})};
}

void PageReceiver::commit(std::size_t count) {
    if (count == 0) return;
    const char* bytes = m_ring.data() + m_received % kRingBytes;
    m_received += count;
    if (!m_reader.joinable() && (m_received <= m_threadFrom || !startReading(count))) {
        m_stream.append(std::string_view(bytes, count));
        m_read = m_received;
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_handed = m_received;
    }
    m_handedOver.notify_one();
}

void PageReceiver::append(std::string_view bytes) {
    if (!m_reader.joinable() && m_received + bytes.size() <= m_threadFrom) {
        m_received += bytes.size();
        m_read = m_received;
        m_stream.append(bytes);
        return;
    }
    while (!bytes.empty()) {
        const std::span<char> into = room();
        const std::size_t count = std::min(into.size(), bytes.size());
        std::memcpy(into.data(), bytes.data(), count);
        commit(count);
        bytes.remove_prefix(count);
    }
}

PlayerTable PageReceiver::finish(bool* holdsTable) {
    stopReading(true);
    if (m_failure) {
        const std::exception_ptr failure = std::exchange(m_failure, nullptr);
        m_stream.clear();
        reset();
        std::rethrow_exception(failure);
    }
    PlayerTable table = m_stream.finish(holdsTable);
    reset();
    return table;
}

void PageReceiver::clear() {
    stopReading(false);
    m_failure = nullptr;
    m_stream.clear();
    reset();
}

void PageReceiver::reset() {
    m_received = 0;
    m_read = 0;
    m_handed = 0;
    m_expectedChanged = false;
    // The ring goes with the response; a response of a few bytes needs none.
    m_ring = std::vector<char, TableAllocator<char>>();
}

// The last waiting bytes of the ring go to a thread that reads from then on; false when no thread can be started.
bool PageReceiver::startReading(std::size_t waiting) {
    m_read = m_received - waiting;
    m_handed = m_received;
    m_ending = false;
    m_dropping = false;
    try {
        m_reader = std::thread([this] { readInTurn(); });
    } catch (const std::system_error&) {
        m_read = m_received - waiting;
        return false;
    }
    return true;
}

// Stops the reading thread, if any, after it has read every byte handed over when drain, otherwise at once.
void PageReceiver::stopReading(bool drain) {
    if (!m_reader.joinable()) return;
    {
        const std::lock_guard lock(m_mutex);
        (drain ? m_ending : m_dropping) = true;
    }
    m_handedOver.notify_one();
    m_reader.join();
    m_ending = false;
    m_dropping = false;
}

// The reading thread: reads what is handed over a slice at a time, in order, freeing each slice's room once read.
void PageReceiver::readInTurn() {
    // As much as the stream reads at a time, so that each slice is read while it is in the cache.
    constexpr std::size_t kSlice = kMaxRoom;
    std::unique_lock lock(m_mutex);
    while (true) {
        m_handedOver.wait(lock, [this] { return m_read < m_handed || m_ending || m_dropping; });
        if (m_dropping || m_read == m_handed) return;
        const std::size_t at = static_cast<std::size_t>(m_read % kRingBytes);
        const std::size_t count =
            static_cast<std::size_t>(std::min<std::uint64_t>({m_handed - m_read, kRingBytes - at, kSlice}));
        const bool expectedChanged = std::exchange(m_expectedChanged, false);
        const std::uint64_t expected = m_expected;
        const bool failed = m_failure != nullptr;
        lock.unlock();
        std::exception_ptr failure;
        if (!failed) {
            try {
                if (expectedChanged) m_stream.expect(expected);
                m_stream.append(std::string_view(m_ring.data() + at, count));
            } catch (...) {
                failure = std::current_exception();
            }
        }
        lock.lock();
        if (failure) m_failure = failure;
        m_read += count;
        m_slicesRead.notify_one();
    }
}

} // namespace varkon::players

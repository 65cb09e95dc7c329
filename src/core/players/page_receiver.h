// SPDX-License-Identifier: MIT
#pragma once

#include "core/players/page_stream.h"
#include "core/players/player_table.h"
#include "core/players/table_allocator.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

namespace varkon::players {

// Takes a response's bytes as they arrive and reads them into a player table exactly as a PageStream does (the same
// table for the same bytes, however they are cut). The bytes go into a ring of its own, which whoever receives them
// may write into directly (room, then commit), so that they are copied once, from there into the current line. The
// first threadFrom bytes are read on the caller's thread as they come; after them a thread of its own reads them
// while the caller receives the next, so that receiving and reading overlap instead of adding up. When the ring is
// full the caller waits until a slice of it has been read: what waits is bounded by the ring. It holds the ring, the
// stream's current line and one table. Every call comes from one thread (the caller's).
class PageReceiver {
public:
    // The ring's size: what may wait to be read.
    static constexpr std::size_t kRingBytes = std::size_t(4) << 20;
    // The most room handed out at once, so that the reading thread gets the bytes in slices as they come.
    static constexpr std::size_t kMaxRoom = std::size_t(256) << 10;
    // A response is read on a thread of its own from this many bytes on; a smaller one costs no thread.
    static constexpr std::uint64_t kThreadFrom = std::uint64_t(1) << 20;

    // A receiver at a response's start; the tables' large buffers come from blocks when given (see PlayerTable), and a thread reads the bytes after the first threadFrom.
    explicit PageReceiver(TableBlockCache* blocks = nullptr, std::uint64_t threadFrom = kThreadFrom);
    // Waits for the reading thread, if any, to stop.
    ~PageReceiver();
    PageReceiver(const PageReceiver&) = delete;
    PageReceiver& operator=(const PageReceiver&) = delete;

    // Says the response will be about bytes long, so that its table is given room once instead of growing.
    void expect(std::uint64_t bytes);
    // Where the response's next bytes may be written: 1 to kMaxRoom bytes, valid until the next call other than commit; waits while the ring is full.
    std::span<char> room();
    // The first count bytes of the last room (at most its size) are the response's next bytes.
    void commit(std::size_t count);
    // Takes the response's next bytes (a copy of them).
    void append(std::string_view bytes);
    // The number of bytes taken since the response's start.
    std::uint64_t size() const noexcept { return m_received; }
    // The response has ended: once every byte taken is read, its table as PageStream::finish gives it (holdsTable, when given, as there); rethrows what reading it threw. The receiver is at a new response's start again.
    PlayerTable finish(bool* holdsTable = nullptr);
    // Forgets the response: the receiver is at a new response's start.
    void clear();

private:
    bool startReading(std::size_t waiting);
    void stopReading(bool drain);
    void readInTurn();
    void reset();

    std::uint64_t m_threadFrom;
    // Read on the caller's thread until the reading thread starts, and only by it from then until it stops.
    PageStream m_stream;
    std::vector<char, TableAllocator<char>> m_ring;
    // Bytes taken; only the caller's.
    std::uint64_t m_received = 0;

    std::mutex m_mutex;
    // Wakes the reading thread: bytes handed over, or the end.
    std::condition_variable m_handedOver;
    // Wakes the caller waiting for room: a slice read.
    std::condition_variable m_slicesRead;
    // Under m_mutex: bytes handed to the reading thread, and bytes read (by it, or before it, by the caller).
    std::uint64_t m_handed = 0;
    std::uint64_t m_read = 0;
    // Under m_mutex: the expected length for the reading thread to pass on, when it has changed.
    std::uint64_t m_expected = 0;
    bool m_expectedChanged = false;
    // Under m_mutex: the reading thread reads what is left and stops (m_ending), or stops at once (m_dropping).
    bool m_ending = false;
    bool m_dropping = false;
    // What reading threw; the bytes after it are dropped, and finish rethrows it.
    std::exception_ptr m_failure;
    std::thread m_reader;
};

} // namespace varkon::players

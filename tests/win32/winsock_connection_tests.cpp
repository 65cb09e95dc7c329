// SPDX-License-Identifier: MIT
#include "core/fetch/fetch_machine.h"
#include "core/players/player_table.h"
#include "loopback_listener.h"
#include "received_bytes.h"
#include "win32/winsock_connection.h"

#include <gtest/gtest.h>

#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <type_traits>
#include <variant>
#include <vector>

namespace {

using namespace std::chrono_literals;
using varkon::fetch::FetchAction;
using varkon::fetch::FetchMachine;
namespace action = varkon::fetch::action;

// The shown side of a fetch, written down.
class Recorder : public varkon::fetch::ActionSink {
public:
    // The generic lambda is compiled once for each action type, and "if constexpr" drops the
    // bodies that do not match, so a field such as a.text need exist only in the type that uses
    // it. Actions of other types leave no record but still reach onAction.
    void carryOut(const FetchAction& action) override {
        std::visit(
            [this](const auto& a) {
                using A = std::decay_t<decltype(a)>;
                if constexpr (std::is_same_v<A, action::ShowStatus>) statuses.push_back(a.text);
                if constexpr (std::is_same_v<A, action::HandOverPage>) {
                    // Gives for example "56 bytes, table:" followed by a blank and the name for
                    // each player. The table is dereferenced even when holdsTable is false, so the
                    // action must carry one in either case.
                    std::string page = std::to_string(a.bytes) + " bytes, " + (a.holdsTable ? "table:" : "no table");
                    for (const varkon::players::PlayerRecord& player : *a.table) page += " " + std::string(player.name);
                    pages.push_back(page);
                }
                if constexpr (std::is_same_v<A, action::ReportError>) errors.push_back(a.text);
                if constexpr (std::is_same_v<A, action::FetchEnded>) ++ended;
            },
            action);
        // Runs after the recording, so the hook finds the action already listed. It may call back
        // into the machine, which is then still in the middle of carrying out this action.
        if (onAction) onAction(action);
    }
    std::vector<std::string> statuses;
    std::vector<std::string> pages;
    std::vector<std::string> errors;
    int ended = 0;
    std::function<void(const FetchAction&)> onAction;
};

// Dispatches this thread's messages until done() or the time is up; whether done() came true.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // done() is asked before the clock, so a condition that already holds succeeds whatever the
    // limit is.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        // Wakes for a message or after 20 ms, so done() and the limit are looked at again even
        // when no message comes.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        // The queue is emptied completely each time, because the wait above answers only to input
        // that is new since the queue was last looked at.
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    return true;
}

class WinsockConnectionTest : public testing::Test {
protected:
    // The tests open sockets of their own through the listener and accept, so Windows Sockets must
    // be running on their side too. Each successful WSAStartup needs its own WSACleanup.
    void SetUp() override {
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    }
    void TearDown() override { WSACleanup(); }
};

TEST_F(WinsockConnectionTest, FetchesAPageSentInPiecesAndClosed) {
    LoopbackListener listener;
    // The cuts fall after the response head and inside a cell, so the receiving side has to join a
    // row that arrives in two parts.
    const std::vector<std::string> pieces = {"HTTP/1.0 200 OK\r\n\r\n", "<table><tr ><td>Bob", "</td></tr></table>"};
    std::string request;
    // accept and ReadRequest block, while this thread has to keep dispatching messages, so the
    // server needs a thread of its own. It writes request, which is read here only after the join
    // and so needs no lock.
    std::thread server([&] {
        const SOCKET peer = accept(listener.socket(), nullptr, nullptr);
        request = ReadRequest(peer);
        for (const std::string& piece : pieces) {
            send(peer, piece.data(), static_cast<int>(piece.size()), 0);
            // The pauses make separate receives likely but do not guarantee them, so the checks
            // below look only at the joined bytes.
            std::this_thread::sleep_for(50ms);
        }
        closesocket(peer);
    });
    varkon::win::WinsockConnection connection;
    Recorder recorder;
    FetchMachine machine({"127.0.0.1", listener.port()}, connection, recorder);
    varkon::testsupport::ReceivedBytes received(machine);
    // The sink sits between the connection and the machine: it notes the received bytes and passes
    // the events on, without which the fetch would never end.
    connection.setEventSink(&received);
    machine.handle(varkon::fetch::event::RefreshOrStop{});
    const bool ended = PumpUntil([&] { return recorder.ended > 0; });
    // Joined before the ASSERT, because a failing ASSERT returns at once and destroying a thread
    // that is still joinable ends the whole program.
    server.join();
    ASSERT_TRUE(ended);
    EXPECT_EQ(request, machine.requestText());
    const std::string page = pieces[0] + pieces[1] + pieces[2];
    EXPECT_EQ(received.bytes(), page);
    // The pieces are 19, 19 and 18 bytes long, so the text is "56 bytes, table:". The single row
    // yields no player, hence no name after the colon.
    EXPECT_EQ(recorder.pages, std::vector<std::string>{std::to_string(page.size()) + " bytes, table:"});
    EXPECT_TRUE(recorder.errors.empty());
    // The number of progress texts depends on how the bytes arrive, so only the first two and the
    // last two are compared. This check also keeps the index size() - 2 in range.
    ASSERT_GE(recorder.statuses.size(), 4U);
    EXPECT_EQ(recorder.statuses[0], "Соединение в 127.0.0.1 ...");
    EXPECT_EQ(recorder.statuses[1], "Соединение с 127.0.0.1 (127.0.0.1) установлено");
    EXPECT_EQ(recorder.statuses.back(), "Все");
    EXPECT_EQ(recorder.statuses[recorder.statuses.size() - 2],
              "Прием данных с 127.0.0.1 (127.0.0.1) -> " + std::to_string(page.size()) + " байт");
    EXPECT_FALSE(connection.isActive());
}

TEST_F(WinsockConnectionTest, ARefusedConnectionReportsCode10061) {
    // Opening a listener and closing it again gives a port on which nobody listens; the number has
    // to be read before the close.
    LoopbackListener listener;
    const std::uint16_t port = listener.port();
    listener.close();
    varkon::win::WinsockConnection connection;
    Recorder recorder;
    FetchMachine machine({"127.0.0.1", port}, connection, recorder);
    connection.setEventSink(&machine);
    machine.handle(varkon::fetch::event::RefreshOrStop{});
    ASSERT_TRUE(PumpUntil([&] { return recorder.ended > 0; }));
    ASSERT_EQ(recorder.errors.size(), 1U);
    // 10061 is WSAECONNREFUSED, the Windows Sockets code for a refused connection.
    EXPECT_EQ(recorder.errors[0], "Asynchronous socket error 10061");
    EXPECT_TRUE(recorder.pages.empty());
    EXPECT_EQ(recorder.statuses, (std::vector<std::string>{"Соединение в 127.0.0.1 ..."}));
}

TEST_F(WinsockConnectionTest, StoppingDuringTheTransferClosesWithoutAPage) {
    LoopbackListener listener;
    std::string afterStop;
    std::thread server([&] {
        const SOCKET peer = accept(listener.socket(), nullptr, nullptr);
        ReadRequest(peer);
        send(peer, "partial", 7, 0);
        // The client's close ends the wait: recv answers 0 or an error.
        char buffer[64];
        // Blocks until the client closes. Anything the client sent after its request would land in
        // afterStop and fail the comparison with an empty text.
        const int count = recv(peer, buffer, sizeof buffer, 0);
        afterStop = count > 0 ? std::string(buffer, static_cast<std::size_t>(count)) : std::string();
        closesocket(peer);
    });
    varkon::win::WinsockConnection connection;
    Recorder recorder;
    FetchMachine machine({"127.0.0.1", listener.port()}, connection, recorder);
    varkon::testsupport::ReceivedBytes received(machine);
    connection.setEventSink(&received);
    // The first progress text triggers a second RefreshOrStop, which stops the fetch because one
    // is running. The call comes from inside the machine's own handling of the received data, so
    // this also tests that the machine bears being re-entered.
    recorder.onAction = [&](const FetchAction& action) {
        const auto* shown = std::get_if<action::ShowStatus>(&action);
        if (shown != nullptr && shown->text.starts_with("Прием данных"))
            machine.handle(varkon::fetch::event::RefreshOrStop{});
    };
    machine.handle(varkon::fetch::event::RefreshOrStop{});
    const bool ended = PumpUntil([&] { return recorder.ended > 0; });
    server.join();
    ASSERT_TRUE(ended);
    EXPECT_TRUE(recorder.pages.empty());
    EXPECT_TRUE(recorder.errors.empty());
    EXPECT_EQ(recorder.statuses.back(), "Остановлено");
    EXPECT_EQ(afterStop, "");
    EXPECT_EQ(received.bytes(), "partial");
    // The 7 bytes of "partial" were counted before the stop and remain readable after it.
    EXPECT_EQ(machine.receivedBytes(), 7U);
}

// The adapter's own events, written down.
class EventLog : public varkon::fetch::EventSink {
public:
    // Keeps a copy, so the event can be examined after the call that delivered it has returned.
    void handle(const varkon::fetch::FetchEvent& event) override { events.push_back(event); }
    std::vector<varkon::fetch::FetchEvent> events;
};

TEST_F(WinsockConnectionTest, ALookupAnswersWithTheAddress) {
    varkon::win::WinsockConnection connection;
    EventLog log;
    connection.setEventSink(&log);
    // The action goes to the connection directly, with no machine involved. The 1 is the attempt
    // number, which the answer must carry back.
    connection.carryOut(action::LookUp{1, "127.0.0.1"});
    ASSERT_TRUE(PumpUntil([&] { return !log.events.empty(); }));
    ASSERT_EQ(log.events.size(), 1U);
    const auto* done = std::get_if<varkon::fetch::event::LookupDone>(&log.events[0]);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->attempt, 1U);
    EXPECT_EQ(done->address, "127.0.0.1");
}

TEST_F(WinsockConnectionTest, AGivenUpLookupOrConnectionSaysNothing) {
    LoopbackListener listener;
    const std::uint16_t port = listener.port();
    listener.close();
    varkon::win::WinsockConnection connection;
    EventLog log;
    connection.setEventSink(&log);
    connection.carryOut(action::LookUp{1, "127.0.0.1"});
    // Lookup 1 may still be running here. Its answer must be dropped, so that the first event to
    // arrive belongs to attempt 2.
    connection.carryOut(action::Close{1});
    connection.carryOut(action::LookUp{2, "127.0.0.1"});
    ASSERT_TRUE(PumpUntil([&] { return !log.events.empty(); }));
    // Attempt 2 connects to a closed port; giving it up leaves its refusal unsaid.
    connection.carryOut(action::Connect{2, "127.0.0.1", port});
    connection.carryOut(action::Close{2});
    // Success here means that the wait runs out, so this test takes at least a second whenever it
    // passes.
    EXPECT_FALSE(PumpUntil([&] { return log.events.size() > 1; }, 1s));
    ASSERT_EQ(log.events.size(), 1U);
    const auto* done = std::get_if<varkon::fetch::event::LookupDone>(&log.events[0]);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->attempt, 2U);
}

// A connection ended while its lookups run waits for them: none of them reports afterwards, to the
// gone connection or anyone, and Windows Sockets can be started again at once.
TEST_F(WinsockConnectionTest, EndingDuringLookupsLeavesNothingBehind) {
    // Declared outside the block so that it outlives the connection and would still catch a late
    // event.
    EventLog log;
    {
        varkon::win::WinsockConnection connection;
        connection.setEventSink(&log);
        for (varkon::fetch::Attempt attempt = 1; attempt <= 8; ++attempt)
            connection.carryOut(action::LookUp{attempt, "127.0.0.1"});
    }
    // Messages are dispatched for a while after the connection is gone, to give a leftover answer
    // the chance to show itself.
    EXPECT_FALSE(PumpUntil([&] { return !log.events.empty(); }, 300ms));
    varkon::win::WinsockConnection again;
    again.setEventSink(&log);
    again.carryOut(action::LookUp{9, "127.0.0.1"});
    ASSERT_TRUE(PumpUntil([&] { return !log.events.empty(); }));
    // Exactly one event, and that for attempt 9, shows that none of the eight earlier lookups
    // reached the log late.
    ASSERT_EQ(log.events.size(), 1U);
    const auto* done = std::get_if<varkon::fetch::event::LookupDone>(&log.events[0]);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->attempt, 9U);
}

} // namespace

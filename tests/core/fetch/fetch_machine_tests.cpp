// SPDX-License-Identifier: MIT
#include "core/fetch/fetch_machine.h"
#include "core/players/player_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace varkon::fetch {
namespace {

using namespace std::chrono_literals;

// The exact bytes expected for host status.test on port 80. The Host line carries no port here,
// while the IPv6 test on port 8080 expects one, and the last empty line ends the head. A change to
// any header of the request must be made here and in that test.
const std::string kRequest = "GET /status/ HTTP/1.0\r\n"
                             "Host: status.test\r\n"
                             "Accept: text/html, */*\r\n"
                             "User-Agent: Mozilla/3.0 (compatible; VarkonSocket)\r\n"
                             "\r\n";

// These four carry the "show " that Describe puts before a ShowStatus text, so they compare
// directly with recorded lines. A comparison with the action's own text has to add that prefix
// first.
const std::string kConnecting = "show Соединение в status.test ...";
const std::string kConnected = "show Соединение с status.test (192.0.2.10) установлено";
const std::string kDone = "show Все";
const std::string kStopped = "show Остановлено";

// The count is the running total of the connection, head included, not the size of the last piece.
// With the 39-byte kHead10 and "abcd" the text says 43.
std::string Receiving(std::size_t bytes) {
    return "show Прием данных с status.test (192.0.2.10) -> " + std::to_string(bytes) + " байт";
}

// One action as a line of text, so that a failed comparison reads as the fetch's story.
std::string Describe(const FetchAction& action) {
    // The last else prints "timer off" for whatever alternative no branch names, so a new action
    // type needs its own branch above it or it will read as a cancelled timer.
    return std::visit(
        [](const auto& a) -> std::string {
            using A = std::decay_t<decltype(a)>;
            // The decay matters because the lambda's parameter is a const reference: is_same needs
            // the bare type to match the action's name.
            if constexpr (std::is_same_v<A, action::LookUp>)
                return "look up #" + std::to_string(a.attempt) + " " + a.host;
            else if constexpr (std::is_same_v<A, action::Connect>)
                return "connect #" + std::to_string(a.attempt) + " " + a.address + " port " + std::to_string(a.port);
            else if constexpr (std::is_same_v<A, action::Send>)
                return "send #" + std::to_string(a.attempt) + " " + a.bytes;
            else if constexpr (std::is_same_v<A, action::Close>)
                return "close #" + std::to_string(a.attempt);
            else if constexpr (std::is_same_v<A, action::FetchStarting>)
                return a.timed ? "timed starting" : "starting";
            else if constexpr (std::is_same_v<A, action::ShowStatus>)
                return "show " + a.text;
            else if constexpr (std::is_same_v<A, action::HandOverPage>) {
                // The table pointer is followed whether or not holdsTable is set, so a page action
                // must always carry one. The names are appended in both cases, which means an
                // expected "no table" with nothing after it also proves that the handed table is
                // empty. Two rows give "page 135 bytes, table: Bob Anna".
                std::string text =
                    "page " + std::to_string(a.bytes) + " bytes, " + (a.holdsTable ? "table:" : "no table");
                for (const players::PlayerRecord& player : *a.table) text += " " + std::string(player.name);
                return text;
            } else if constexpr (std::is_same_v<A, action::ReportError>)
                return "error " + a.text + (a.windowText.empty() ? "" : " | " + a.windowText);
            else if constexpr (std::is_same_v<A, action::FetchEnded>)
                return "ended";
            else if constexpr (std::is_same_v<A, action::StartTimer>)
                return "timer " + std::to_string(a.after.count()) + " ms";
            else
                return "timer off";
        },
        action);
}

// Records every action; react, when set, runs inside the action as a front end's handler would.
class Recorder : public ActionSink {
public:
    void carryOut(const FetchAction& action) override {
        // The line is stored before react runs. When react calls back into the machine, the
        // actions of that inner event are recorded after the one that caused them, and the
        // expected lists rely on this order.
        lines.push_back(Describe(action));
        // The call may re-enter carryOut through the machine, so nothing here may hold a reference
        // into lines across it: the inner push_back can move the storage.
        if (react) react(action);
    }
    // Empties the record as it returns it, so each comparison covers only the actions since the
    // previous take. Tests also call it and drop the result to skip the opening steps they don't
    // check.
    std::vector<std::string> take() { return std::exchange(lines, {}); }

    std::vector<std::string> lines;
    // Empty unless a test sets it. It runs synchronously inside machine.handle, so the locals it
    // captures by reference need only outlive that call.
    std::function<void(const FetchAction&)> react;
};

// A clock an hour further on at every reading: every timer the machine sets has run out by the next event.
FetchMachine::Clock HourPerReading() {
    // The time is held through a shared pointer because the clock is passed around as a copyable
    // function: every copy then advances the same time, where a plain captured value would give
    // each copy its own.
    auto now = std::make_shared<std::chrono::steady_clock::time_point>();
    // Moves the time on before returning it, so two readings are never equal. An hour exceeds the
    // longest wait used in the schedules, 60 s, so a TimedOut event there is never taken for an
    // early one.
    return [now] { return *now += std::chrono::hours(1); };
}

// One event and every action it must lead to, in order.
struct Step {
    // Network events carry the number of the attempt they belong to. One that names an earlier
    // attempt must lead to nothing, as when LookupDone{1} arrives after a restart has begun
    // attempt 2.
    FetchEvent event;
    // The list must match in full, so an empty one asserts that the event is ignored, not that its
    // answer is unchecked.
    std::vector<std::string> actions;
};

// A whole conversation with one machine. The steps depend on each other: attempt numbers, received
// bytes and the stage carry over from one step to the next, so removing or moving a step changes
// what the later ones must expect.
struct ScheduleCase {
    // Becomes part of the test's name, so it has to be unique within the suite and made of
    // characters that GoogleTest accepts there, which excludes spaces and dashes.
    const char* name;
    // Zero means that fetches started by RefreshOrStop set no timer. A TimedRefresh brings its own
    // wait regardless: with 0 here, TimedRefresh{60s} still expects "timer 60000 ms", and the
    // user's next refresh is again without one.
    int timeoutSeconds;
    // With a timeout, each step forward expects a "timer" line: before the look up, connect and
    // send actions, but after the status text of received data. Ends by close, stop or failure
    // expect "timer off", while an end by the timer running out does not.
    std::vector<Step> steps;
    // GoogleTest finds this through argument-dependent lookup and prints the case's name in its
    // messages, where it would otherwise dump the bytes of the struct.
    friend void PrintTo(const ScheduleCase& c, std::ostream* out) { *out << c.name; }
};

// Needs no state of its own: the test body builds a new recorder and machine for each case, so
// cases can't affect one another.
class FetchScheduleTest : public ::testing::TestWithParam<ScheduleCase> {};

// Feeds the steps to one machine in order and compares after each. The check is an EXPECT, so a
// mismatch doesn't stop the case; one wrong step may therefore make later ones fail too, and the
// lowest step index is the one to look at first.
TEST_P(FetchScheduleTest, AnswersEveryEventWithItsActions) {
    Recorder recorder;
    // The same recorder serves as both sinks, which keeps the order between connection actions and
    // shown ones visible, such as "close #1" coming before the final status text.
    FetchMachine machine(Endpoint{"status.test", 80}, recorder, recorder,
                         std::chrono::seconds(GetParam().timeoutSeconds), HourPerReading());
    int index = 0;
    for (const Step& step : GetParam().steps) {
        machine.handle(step.event);
        // Taking the lines here also clears them, so the next step starts from an empty record.
        EXPECT_EQ(recorder.take(), step.actions) << "step " << index;
        ++index;
    }
}

using namespace event;

// The usual opening of a case. These three steps fit only attempt 1 and a zero timeout, because
// they expect no "timer" lines; a case with a timeout or a second attempt has to spell its steps
// out. RefreshOrStop starts a fetch when idle, starts over during a lookup or connection attempt,
// and stops one once connected.
const Step kStart{RefreshOrStop{}, {"starting", "look up #1 status.test"}};
// The status text is expected before the connect action, so a handler of that text can still call
// the connection off.
const Step kFound{LookupDone{1, "192.0.2.10"}, {kConnecting, "connect #1 192.0.2.10 port 80"}};
// The connected text takes the address from the event, and the request goes out only after that
// text.
const Step kMade{Connected{1, "192.0.2.10"}, {kConnected, "send #1 " + kRequest}};

// A head that declares a 10-byte body, 39 bytes long.
const std::string kHead10 = "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n";
// Received events only view their bytes: the answers the cases send live here.
const std::string kCutAnswer = kHead10 + "abcd";
// Exactly the declared ten bytes, 49 with the head. The page is still handed over only at
// PeerClosed, not when the tenth byte arrives.
const std::string kWholeAnswer = kHead10 + "0123456789";
// Two bytes more than declared, 51 in all. An overlong body is still a page and all 51 bytes
// count; only a shorter one is a failure.
const std::string kLongerAnswer = kHead10 + "0123456789ab";
// The first 34 bytes end with "Content-Length: 1", in the middle of the number. A machine that
// read the length from this piece alone would take the body for one byte long.
const std::string kHeadStart = kHead10.substr(0, 34);
// The other five bytes: the "0" that completes 10 and the two line ends. Both pieces add up to 39,
// so the body count must start only here.
const std::string kHeadEnd = kHead10.substr(34);
// Longer than the 59 characters of the table line sent before it, so that line is no longer the
// longest one and the page counts as having no table, although Bob's row had already arrived
// whole.
const std::string kDashes(70, '-');
// Both texts count body bytes only: 43 received less the 39 of the head leaves 4. The part after
// the bar is the action's windowText, which Describe adds only when it isn't empty. This error
// follows "ended", and no page line comes before it.
const std::string kCutShort = "error the answer was cut short: 4 of 10 bytes | "
                              "Ответ сервера оборван: получено 4 из 10 байт";

// How a fetch ends decides whether its bytes become a page. A close hands them over unless there
// are none or the body is cut short, and a reset while reading hands over the part received, yet a
// timeout there hands over nothing. Bytes left by a user's stop go out if the next lookup fails;
// those of a cut answer don't. After GiveUp even RefreshOrStop leads to nothing. An empty Received
// adds no status line, so 6 + 0 + 5 bytes show as 6 and then 11.
INSTANTIATE_TEST_SUITE_P(
    Schedules, FetchScheduleTest,
    ::testing::Values(
        ScheduleCase{"PageInPieces",
                     0,
                     {kStart,
                      kFound,
                      kMade,
                      {Received{1, "<html>"}, {Receiving(6)}},
                      {Received{1, ""}, {}},
                      {Received{1, "<tr >"}, {Receiving(11)}},
                      {PeerClosed{1}, {"close #1", kDone, "page 11 bytes, table:", "ended"}},
                      {PeerClosed{1}, {}}}},
        ScheduleCase{"TableReadAsItArrives",
                     0,
                     {kStart,
                      kFound,
                      kMade,
                      {Received{1, "HTTP/1.0 200 OK\r\n\r\n<table><tr ><td>Bob</td><td>1"}, {Receiving(48)}},
                      {Received{1, "</td><td>2</td><td>3</td><td></td></tr><tr"}, {Receiving(90)}},
                      {Received{1, " ><td>Anna</td><td>4</td><td>5</td><td>6</td>"}, {Receiving(135)}},
                      {PeerClosed{1}, {"close #1", kDone, "page 135 bytes, table: Bob Anna", "ended"}}}},
        ScheduleCase{"ALongerLineAfterTheTableWins",
                     0,
                     {kStart,
                      kFound,
                      kMade,
                      {Received{1, "<table><tr ><td>Bob</td><td>1</td><td>2</td><td>3</td></tr>\n"}, {Receiving(60)}},
                      {Received{1, kDashes}, {Receiving(130)}},
                      {PeerClosed{1}, {"close #1", kDone, "page 130 bytes, no table", "ended"}}}},
        ScheduleCase{"BodyShorterThanDeclaredIsAFailure",
                     0,
                     {kStart,
                      kFound,
                      kMade,
                      {Received{1, kCutAnswer}, {Receiving(43)}},
                      {PeerClosed{1}, {"close #1", kDone, "ended", kCutShort}}}},
        ScheduleCase{"HeadInPiecesSplitInsideTheLength",
                     0,
                     {kStart,
                      kFound,
                      kMade,
                      {Received{1, kHeadStart}, {Receiving(34)}},
                      {Received{1, kHeadEnd}, {Receiving(39)}},
                      {Received{1, "ab"}, {Receiving(41)}},
                      {Received{1, "cd"}, {Receiving(43)}},
                      {PeerClosed{1}, {"close #1", kDone, "ended", kCutShort}}}},
        ScheduleCase{"DeclaredBodyWholeIsAPage",
                     0,
                     {kStart,
                      kFound,
                      kMade,
                      {Received{1, kWholeAnswer}, {Receiving(49)}},
                      {PeerClosed{1}, {"close #1", kDone, "page 49 bytes, no table", "ended"}}}},
        ScheduleCase{"BodyLongerThanDeclaredIsAPage",
                     0,
                     {kStart,
                      kFound,
                      kMade,
                      {Received{1, kLongerAnswer}, {Receiving(51)}},
                      {PeerClosed{1}, {"close #1", kDone, "page 51 bytes, no table", "ended"}}}},
        ScheduleCase{"NoDeclaredLengthTheCloseEndsThePage",
                     0,
                     {kStart,
                      kFound,
                      kMade,
                      {Received{1, "HTTP/1.0 200 OK\r\n\r\nab"}, {Receiving(21)}},
                      {PeerClosed{1}, {"close #1", kDone, "page 21 bytes, no table", "ended"}}}},
        ScheduleCase{"HeadNeverEndedTheCloseEndsThePage",
                     0,
                     {kStart,
                      kFound,
                      kMade,
                      {Received{1, "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n"}, {Receiving(37)}},
                      {PeerClosed{1}, {"close #1", kDone, "page 37 bytes, no table", "ended"}}}},
        ScheduleCase{"CutShortBytesAreNotHandedOverLater",
                     0,
                     {kStart,
                      kFound,
                      kMade,
                      {Received{1, kCutAnswer}, {Receiving(43)}},
                      {PeerClosed{1}, {"close #1", kDone, "ended", kCutShort}},
                      {RefreshOrStop{}, {"starting", "look up #2 status.test"}},
                      {LookupFailed{2, "Host not found"},
                       {"close #2", kDone, "ended",
                        "error Windows socket error: Host not found (11001), on API 'ASync Lookup'"}}}},
        ScheduleCase{"EachConnectionReadsItsOwnHead",
                     0,
                     {kStart,
                      kFound,
                      kMade,
                      {Received{1, kWholeAnswer}, {Receiving(49)}},
                      {PeerClosed{1}, {"close #1", kDone, "page 49 bytes, no table", "ended"}},
                      {RefreshOrStop{}, {"starting", "look up #2 status.test"}},
                      {LookupDone{2, "192.0.2.10"}, {kConnecting, "connect #2 192.0.2.10 port 80"}},
                      {Connected{2, "192.0.2.10"}, {kConnected, "send #2 " + kRequest}},
                      {Received{2, "abcd"}, {Receiving(4)}},
                      {PeerClosed{2}, {"close #2", kDone, "page 4 bytes, no table", "ended"}}}},
        ScheduleCase{"ServerSentNothing", 0, {kStart, kFound, kMade, {PeerClosed{1}, {"close #1", kDone, "ended"}}}},
        ScheduleCase{"StopDuringTheTransfer",
                     0,
                     {kStart,
                      kFound,
                      kMade,
                      {Received{1, "part"}, {Receiving(4)}},
                      {RefreshOrStop{}, {"close #1", kStopped, "ended"}},
                      {Received{1, "more"}, {}},
                      {PeerClosed{1}, {}},
                      {Stop{}, {}}}},
        ScheduleCase{"StopOnlyStopsATransfer",
                     0,
                     {{Stop{}, {}},
                      kStart,
                      {Stop{}, {}},
                      kFound,
                      {Stop{}, {}},
                      kMade,
                      {Stop{}, {"close #1", kStopped, "ended"}}}},
        ScheduleCase{"LookupFailsAsAClosedConnection",
                     0,
                     {kStart,
                      {LookupFailed{1, "Host not found. "},
                       {"close #1", kDone, "ended",
                        "error Windows socket error: Host not found (11001), on API 'ASync Lookup'"}},
                      {LookupDone{1, "192.0.2.10"}, {}}}},
        ScheduleCase{"LookupFailureAfterAStopHandsTheStoppedBytesOver",
                     0,
                     {kStart,
                      kFound,
                      kMade,
                      {Received{1, "part"}, {Receiving(4)}},
                      {RefreshOrStop{}, {"close #1", kStopped, "ended"}},
                      {RefreshOrStop{}, {"starting", "look up #2 status.test"}},
                      {LookupFailed{2, "Host not found"},
                       {"close #2", kDone, "page 4 bytes, no table", "ended",
                        "error Windows socket error: Host not found (11001), on API 'ASync Lookup'"}}}},
        ScheduleCase{"RefusedKeepsTheConnectingText",
                     0,
                     {kStart,
                      kFound,
                      {ConnectFailed{1, 10061}, {"close #1", "ended", "error Asynchronous socket error 10061"}},
                      {Connected{1, "192.0.2.10"}, {}}}},
        ScheduleCase{"ResetWhileReadingHandsThePartOver",
                     0,
                     {kStart,
                      kFound,
                      kMade,
                      {Received{1, "part"}, {Receiving(4)}},
                      {CallFailed{1, 10054, "Connection reset by peer", Operation::Receive},
                       {"close #1", kDone, "page 4 bytes, no table", "ended",
                        "error Windows socket error: Connection reset by peer (10054), on API 'recv'"}}}},
        ScheduleCase{"FailedSendShowsDone",
                     0,
                     {kStart,
                      kFound,
                      kMade,
                      {CallFailed{1, 10055, "No buffer space available", Operation::Send},
                       {"close #1", kDone, "ended",
                        "error Windows socket error: No buffer space available (10055), on API 'send'"}}}},
        ScheduleCase{"RestartDuringTheLookupCountsOnlyTheLastAttempt",
                     0,
                     {kStart,
                      {RefreshOrStop{}, {"close #1", "starting", "look up #2 status.test"}},
                      {LookupDone{1, "192.0.2.10"}, {}},
                      {LookupFailed{1, "Host not found"}, {}},
                      {LookupDone{2, "192.0.2.10"}, {kConnecting, "connect #2 192.0.2.10 port 80"}},
                      {Connected{2, "192.0.2.10"}, {kConnected, "send #2 " + kRequest}}}},
        ScheduleCase{"RestartDuringTheConnectionAttempt",
                     0,
                     {kStart,
                      kFound,
                      {RefreshOrStop{}, {"close #1", "starting", "look up #2 status.test"}},
                      {Connected{1, "192.0.2.10"}, {}},
                      {ConnectFailed{1, 10061}, {}},
                      {Received{1, "x"}, {}},
                      {LookupDone{2, "192.0.2.11"}, {kConnecting, "connect #2 192.0.2.11 port 80"}}}},
        ScheduleCase{"NetworkEventsOutOfTurnAreIgnored",
                     0,
                     {{LookupDone{0, "192.0.2.10"}, {}},
                      {Connected{0, "192.0.2.10"}, {}},
                      {PeerClosed{0}, {}},
                      {TimedOut{}, {}},
                      kStart,
                      {Connected{1, "192.0.2.10"}, {}},
                      {Received{1, "x"}, {}},
                      {CallFailed{1, 10054, "reset", Operation::Receive}, {}},
                      kFound,
                      {LookupDone{1, "192.0.2.10"}, {}},
                      {PeerClosed{1}, {}}}},
        ScheduleCase{"GiveUpWhileReceivingClosesSilently",
                     0,
                     {kStart,
                      kFound,
                      kMade,
                      {Received{1, "part"}, {Receiving(4)}},
                      {GiveUp{}, {"close #1"}},
                      {Received{1, "more"}, {}},
                      {PeerClosed{1}, {}},
                      {RefreshOrStop{}, {}},
                      {GiveUp{}, {}}}},
        ScheduleCase{"GiveUpDuringTheLookup",
                     5,
                     {{RefreshOrStop{}, {"starting", "timer 5000 ms", "look up #1 status.test"}},
                      {GiveUp{}, {"close #1", "timer off"}},
                      {LookupDone{1, "192.0.2.10"}, {}},
                      {TimedOut{}, {}}}},
        ScheduleCase{"GiveUpWhileIdleClosesNothing", 0, {{GiveUp{}, {}}, {RefreshOrStop{}, {}}}},
        ScheduleCase{"TimerFollowsEveryStepForward",
                     5,
                     {{RefreshOrStop{}, {"starting", "timer 5000 ms", "look up #1 status.test"}},
                      {LookupDone{1, "192.0.2.10"}, {kConnecting, "timer 5000 ms", "connect #1 192.0.2.10 port 80"}},
                      {Connected{1, "192.0.2.10"}, {kConnected, "timer 5000 ms", "send #1 " + kRequest}},
                      {Received{1, "ab"}, {Receiving(2), "timer 5000 ms"}},
                      {PeerClosed{1}, {"close #1", "timer off", kDone, "page 2 bytes, no table", "ended"}}}},
        ScheduleCase{"TimeOutDuringTheLookup",
                     7,
                     {{RefreshOrStop{}, {"starting", "timer 7000 ms", "look up #1 status.test"}},
                      {TimedOut{}, {"close #1", "ended", "error no answer to the name lookup of status.test in 7 s"}},
                      {LookupDone{1, "192.0.2.10"}, {}}}},
        ScheduleCase{
            "TimeOutDuringTheConnectionAttempt",
            1,
            {{RefreshOrStop{}, {"starting", "timer 1000 ms", "look up #1 status.test"}},
             {LookupDone{1, "192.0.2.10"}, {kConnecting, "timer 1000 ms", "connect #1 192.0.2.10 port 80"}},
             {TimedOut{},
              {"close #1", "ended", "error no answer to the connection attempt to status.test port 80 in 1 s"}},
             {Connected{1, "192.0.2.10"}, {}}}},
        ScheduleCase{"TimeOutWaitingForData",
                     1,
                     {{RefreshOrStop{}, {"starting", "timer 1000 ms", "look up #1 status.test"}},
                      {LookupDone{1, "192.0.2.10"}, {kConnecting, "timer 1000 ms", "connect #1 192.0.2.10 port 80"}},
                      {Connected{1, "192.0.2.10"}, {kConnected, "timer 1000 ms", "send #1 " + kRequest}},
                      {Received{1, "ab"}, {Receiving(2), "timer 1000 ms"}},
                      {TimedOut{}, {"close #1", "ended", "error no data from status.test port 80 in 1 s"}},
                      {PeerClosed{1}, {}}}},
        ScheduleCase{"StopWithATimer",
                     3,
                     {{RefreshOrStop{}, {"starting", "timer 3000 ms", "look up #1 status.test"}},
                      {LookupDone{1, "192.0.2.10"}, {kConnecting, "timer 3000 ms", "connect #1 192.0.2.10 port 80"}},
                      {Connected{1, "192.0.2.10"}, {kConnected, "timer 3000 ms", "send #1 " + kRequest}},
                      {RefreshOrStop{}, {"close #1", "timer off", kStopped, "ended"}},
                      {TimedOut{}, {}}}},
        ScheduleCase{
            "ATimedRefreshWaitsItsOwnTimeAndGivesUp",
            0,
            {{TimedRefresh{60s}, {"timed starting", "timer 60000 ms", "look up #1 status.test"}},
             {LookupDone{1, "192.0.2.10"}, {kConnecting, "timer 60000 ms", "connect #1 192.0.2.10 port 80"}},
             {TimedOut{},
              {"close #1", "ended", "error no answer to the connection attempt to status.test port 80 in 60 s"}},
             {RefreshOrStop{}, {"starting", "look up #2 status.test"}},
             {TimedOut{}, {}}}},
        ScheduleCase{"ATimedRefreshNeverStartsDuringAFetch",
                     0,
                     {kStart,
                      {TimedRefresh{60s}, {}},
                      kFound,
                      kMade,
                      {TimedRefresh{60s}, {}},
                      {PeerClosed{1}, {"close #1", kDone, "ended"}},
                      {TimedRefresh{60s}, {"timed starting", "timer 60000 ms", "look up #2 status.test"}}}},
        ScheduleCase{"TheUsersRefreshOverATimedLookupDropsItsTimer",
                     0,
                     {{TimedRefresh{60s}, {"timed starting", "timer 60000 ms", "look up #1 status.test"}},
                      {RefreshOrStop{}, {"timer off", "close #1", "starting", "look up #2 status.test"}},
                      {TimedOut{}, {}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A stopped transfer's bytes stay in the page buffer until the next connection is made: the
// connected text is shown while they are still there, and they are gone right after it.
TEST(FetchMachine, StoppedBytesStayUntilTheNextConnection) {
    Recorder recorder;
    // No timeout is given, and the expected lists of the tests built this way hold no timer
    // actions.
    FetchMachine machine(Endpoint{"status.test", 80}, recorder, recorder);
    machine.handle(RefreshOrStop{});
    machine.handle(LookupDone{1, "192.0.2.10"});
    machine.handle(Connected{1, "192.0.2.10"});
    machine.handle(Received{1, "partial "});
    // The same event that started the fetch stops it now, because the connection is made.
    machine.handle(RefreshOrStop{});
    EXPECT_TRUE(machine.stoppedByUser());
    EXPECT_FALSE(machine.isConnected());
    // "partial " is eight bytes with its trailing space.
    EXPECT_EQ(machine.receivedBytes(), 8u);
    // Starting again clears the user's stop at once, before the lookup has answered, but leaves
    // the old bytes alone.
    machine.handle(RefreshOrStop{});
    EXPECT_FALSE(machine.stoppedByUser());
    // The second fetch is attempt 2; an event still numbered 1 would be ignored and the checks
    // below would fail.
    machine.handle(LookupDone{2, "192.0.2.10"});
    EXPECT_EQ(machine.receivedBytes(), 8u);
    // Starts at zero so that the later check for 8 also fails if no status text is shown at all.
    std::uint64_t bytesAtConnectedText = 0;
    // Set only now, so the one status text it sees is the connected one; set earlier, it would
    // also run on the connecting text.
    recorder.react = [&](const FetchAction& action) {
        // Reads the machine from inside the action, which catches the moment between showing the
        // text and clearing the buffer. After handle returns only the zero can be seen.
        if (std::holds_alternative<action::ShowStatus>(action)) bytesAtConnectedText = machine.receivedBytes();
    };
    machine.handle(Connected{2, "192.0.2.10"});
    EXPECT_EQ(bytesAtConnectedText, 8u);
    EXPECT_EQ(machine.receivedBytes(), 0u);
}

// The bound is 256 MiB: a page of exactly that size is kept, one more byte stops the fetch as
// a user's stop does and says why. Nothing of the answer is kept, so a failed lookup of the
// next fetch hands no page over, as it would after a user's stop.
TEST(FetchMachine, AnswerPassingTheBoundIsStopped) {
    Recorder recorder;
    FetchMachine machine(Endpoint{"status.test", 80}, recorder, recorder);
    machine.handle(RefreshOrStop{});
    machine.handle(LookupDone{1, "192.0.2.10"});
    machine.handle(Connected{1, "192.0.2.10"});
    recorder.take();
    // 2^27 = 134217728 bytes, so sending it twice gives 268435456, exactly 256 MiB. The event only
    // views these bytes, so the string has to outlive the calls.
    const std::string half(std::size_t(128) << 20, 'x');
    machine.handle(Received{1, half});
    machine.handle(Received{1, half});
    // Landing exactly on the bound is ordinary progress: both pieces get their status line and
    // nothing is closed.
    EXPECT_EQ(recorder.take(), (std::vector<std::string>{Receiving(134217728), Receiving(268435456)}));
    machine.handle(Received{1, "y"});
    // The byte past the bound gets no receiving line. The fetch ends first, with the stopped text,
    // and the error comes last, as with the other failures.
    EXPECT_EQ(recorder.take(),
              (std::vector<std::string>{"close #1", kStopped, "ended",
                                        "error Ответ сервера больше 256 МиБ, прием данных остановлен"}));
    EXPECT_TRUE(machine.stoppedByUser());
    EXPECT_FALSE(machine.isConnected());
    // Here the count drops to zero at the stop itself, unlike a user's stop, which keeps the bytes
    // until the next connection.
    EXPECT_EQ(machine.receivedBytes(), 0u);
    machine.handle(RefreshOrStop{});
    machine.handle(LookupFailed{2, "Host not found"});
    // No page line stands between the done text and "ended". After a user's stop with 4 bytes
    // received, the same failure would hand over "page 4 bytes, no table".
    EXPECT_EQ(recorder.take(),
              (std::vector<std::string>{"starting", "look up #2 status.test", "close #2", kDone, "ended",
                                        "error Windows socket error: Host not found (11001), on API 'ASync Lookup'"}));
}

// Refresh pressed inside the connecting text's handler: the connection of the given-up
// attempt is never asked for, and the new attempt alone goes on.
TEST(FetchMachine, RefreshInsideTheConnectingTextDropsTheConnection) {
    Recorder recorder;
    FetchMachine machine(Endpoint{"status.test", 80}, recorder, recorder);
    int refreshes = 0;
    // The handler answers the connecting text with a refresh while the machine is still carrying
    // out the LookupDone event.
    recorder.react = [&](const FetchAction& action) {
        const auto* shown = std::get_if<action::ShowStatus>(&action);
        // The counter goes up only for connecting texts, since the conditions before it are
        // checked first. Its limit of two bounds the nesting should the text come again; in the
        // expected run it is shown once.
        if (shown && "show " + shown->text == kConnecting && refreshes++ < 2) machine.handle(RefreshOrStop{});
    };
    machine.handle(RefreshOrStop{});
    machine.handle(LookupDone{1, "192.0.2.10"});
    // What matters is what is absent: no "connect #1" follows once the handler returns, though
    // that is the next action of an undisturbed LookupDone. The outer event has to notice that its
    // attempt was replaced.
    EXPECT_EQ(recorder.take(), (std::vector<std::string>{"starting", "look up #1 status.test", kConnecting, "close #1",
                                                         "starting", "look up #2 status.test"}));
    EXPECT_EQ(machine.stage(), FetchMachine::Stage::LookingUp);
    // Exactly one new attempt was begun, and it is waiting for its own lookup.
    EXPECT_EQ(machine.attempt(), 2u);
}

// A send that fails at once, inside the Send action: the failure's end is the last word, and
// nothing of the connected event's answer follows it.
TEST(FetchMachine, SendFailingAtOnceEndsTheFetch) {
    Recorder recorder;
    // A timeout is given so that the expected list also shows the timer being set and turned off
    // around the failing send.
    FetchMachine machine(Endpoint{"status.test", 80}, recorder, recorder, 4s);
    recorder.react = [&](const FetchAction& action) {
        // Takes the attempt number from the action, so the failure counts as the current
        // connection's own and isn't dropped as a late one.
        if (const auto* send = std::get_if<action::Send>(&action))
            machine.handle(CallFailed{send->attempt, 10054, "Broken pipe", Operation::Send});
    };
    machine.handle(RefreshOrStop{});
    machine.handle(LookupDone{1, "192.0.2.10"});
    recorder.take();
    machine.handle(Connected{1, "192.0.2.10"});
    // The timer is set before the send. Set afterwards, it would start once the nested failure had
    // already ended the fetch, and would run for an idle machine. Everything from "close #1" on is
    // recorded while the Send action is still being carried out.
    EXPECT_EQ(recorder.take(), (std::vector<std::string>{
                                   kConnected, "timer 4000 ms", "send #1 " + kRequest, "close #1", "timer off", kDone,
                                   "ended", "error Windows socket error: Broken pipe (10054), on API 'send'"}));
    EXPECT_EQ(machine.stage(), FetchMachine::Stage::Idle);
}

// The error box's nested event loop may start the next fetch: the machine is idle by then.
TEST(FetchMachine, AFetchStartsWhileTheErrorIsShown) {
    Recorder recorder;
    FetchMachine machine(Endpoint{"status.test", 80}, recorder, recorder);
    recorder.react = [&](const FetchAction& action) {
        // Refreshes from inside the error action, as a user could while a message box is open. The
        // fetch this starts reports no error here, so the handler doesn't call itself again.
        if (std::holds_alternative<action::ReportError>(action)) machine.handle(RefreshOrStop{});
    };
    machine.handle(RefreshOrStop{});
    machine.handle(LookupDone{1, "192.0.2.10"});
    recorder.take();
    machine.handle(ConnectFailed{1, 10060});
    // "ended" stands before the error, so the refresh finds an idle machine. Had the old attempt
    // still been open, a second "close #1" would come before "starting".
    EXPECT_EQ(recorder.take(), (std::vector<std::string>{"close #1", "ended", "error Asynchronous socket error 10060",
                                                         "starting", "look up #2 status.test"}));
    // Already true during the lookup: attempt 2 has not asked for a connection yet. The new fetch
    // also survives the return from the failed event that started it.
    EXPECT_TRUE(machine.isConnecting());
}

// An IPv6 literal: the Host line keeps its brackets, the status texts show the bare address.
TEST(FetchMachine, RequestAndTextsForAnIpv6Literal) {
    Recorder recorder;
    // The host is given without brackets; adding them is the request's task alone.
    FetchMachine machine(Endpoint{"::1", 8080}, recorder, recorder);
    // The text can be read before any fetch has started. Port 8080 is written out in the Host
    // line, after the closing bracket.
    EXPECT_EQ(machine.requestText(), "GET /status/ HTTP/1.0\r\n"
                                     "Host: [::1]:8080\r\n"
                                     "Accept: text/html, */*\r\n"
                                     "User-Agent: Mozilla/3.0 (compatible; VarkonSocket)\r\n"
                                     "\r\n");
    machine.handle(RefreshOrStop{});
    machine.handle(LookupDone{1, "::1"});
    machine.handle(Connected{1, "::1"});
    machine.handle(Received{1, "ab"});
    // A literal address goes through the lookup step like a name. The send line is compared with
    // requestText, whose bytes were checked above, so what is sent is the same text.
    EXPECT_EQ(recorder.take(), (std::vector<std::string>{
                                   "starting", "look up #1 ::1", "show Соединение в ::1 ...",
                                   "connect #1 ::1 port 8080", "show Соединение с ::1 (::1) установлено",
                                   "send #1 " + machine.requestText(), "show Прием данных с ::1 (::1) -> 2 байт"}));
}

} // namespace
// A timer that fires before the time asked has passed only sets itself again for what is left: the wait is given
// up once the whole time has passed, and never before.
TEST(FetchMachine, AnEarlyTimerIsSetAgainForWhatIsLeft) {
    Recorder recorder;
    // A time that moves only when the test moves it, captured by reference. It is declared before
    // the machine so that it outlives the clock the machine holds.
    std::chrono::steady_clock::time_point now{};
    FetchMachine machine(Endpoint{"status.test", 80}, recorder, recorder, 2s, [&now] { return now; });
    machine.handle(RefreshOrStop{});
    recorder.take();
    // 1500 ms of the 2000 have passed, so the event must lead only to a timer for the remaining
    // 500, with no close and no error.
    now += 1500ms;
    machine.handle(TimedOut{});
    EXPECT_EQ(recorder.take(), (std::vector<std::string>{"timer 500 ms"}));
    // At 1999 ms a single millisecond is left and the wait still holds.
    now += 499ms;
    machine.handle(TimedOut{});
    EXPECT_EQ(recorder.take(), (std::vector<std::string>{"timer 1 ms"}));
    // Exactly 2000 ms: reaching the deadline is enough, it need not be passed. The error names the
    // whole wait of 2 s, not the last remainder.
    now += 1ms;
    machine.handle(TimedOut{});
    EXPECT_EQ(recorder.take(), (std::vector<std::string>{"close #1", "ended",
                                                         "error no answer to the name lookup of status.test in 2 s"}));
}

// The connection's and the timer's actions go to the connection's adapter, every other one to whoever shows it.
TEST(FetchMachine, EachActionGoesToItsSink) {
    // Two recorders show which sink got what, but lose the order between them; the schedule test
    // covers that order with a single one.
    Recorder connection;
    Recorder shown;
    FetchMachine machine(Endpoint{"status.test", 80}, connection, shown, 3s, HourPerReading());
    machine.handle(RefreshOrStop{});
    machine.handle(LookupDone{1, "192.0.2.10"});
    machine.handle(Connected{1, "192.0.2.10"});
    machine.handle(Received{1, "ab"});
    machine.handle(PeerClosed{1});
    // The timer is set four times: for the lookup, the connection, the answer, and again after the
    // data. The close and the timer's cancelling end the list.
    EXPECT_EQ(connection.take(),
              (std::vector<std::string>{"timer 3000 ms", "look up #1 status.test", "timer 3000 ms",
                                        "connect #1 192.0.2.10 port 80", "timer 3000 ms", "send #1 " + kRequest,
                                        "timer 3000 ms", "close #1", "timer off"}));
    // The shown side gets the start, the texts, the page and the end, and nothing of the timer or
    // the connection.
    EXPECT_EQ(shown.take(), (std::vector<std::string>{"starting", kConnecting, kConnected, Receiving(2), kDone,
                                                      "page 2 bytes, no table", "ended"}));
}

} // namespace varkon::fetch

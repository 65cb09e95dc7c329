// SPDX-License-Identifier: MIT
#include "qt/fetch/socket_system.h"

#include "fetch_probe.h"
#include "test_server.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace varkon::fetch {
namespace {

using testing::FetchProbe;
using testing::RunUntil;
using testsupport::ConnectionScript;
using testsupport::Ending;
using testsupport::Piece;
using testsupport::TestServer;

// The entry of the socket's call table that fails.
enum class Call {
    Socket,
    Connect,
    Getsockopt,    // the call itself fails
    ConnectResult, // getsockopt succeeds and reports the connection's failure as SO_ERROR
    Getpeername,
    Send,
    Recv,  // the first use is the peek that tells data from the server's close, the second the read
    Close, // the descriptor is released all the same, as the system does
    Lookup,
};

// How the fetch ends when the fault has had its way.
enum class Effect {
    Survives,     // the call is retried or waited out: the whole page arrives, no error is shown
    ConnectFails, // the connecting text stays, then "Asynchronous socket error <code>"
    SendFails,    // "Все", then the send error
    RecvFails,    // "Все", then the recv error
    LookupFails,  // "Все", then the lookup error
};

struct FaultCase {
    const char* name;
    Call call;
    int nth;         // the call's nth use fails; every other use reaches the system
    int errorNumber; // errno of the failed use (SO_ERROR's value for ConnectResult; unused for Lookup)
    Effect effect;
    int code; // the Windows Sockets code the error text shows
};

void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.name;
}

// Ten bytes, so the count text expected for a fetch that survives its fault ends in "-> 10 байт".
const std::string kPage = "hello page";

// Counts the entries of Linux's list of this process's descriptors; with 5 open it returns 8. The
// extra three are the same in each call, so comparing two results is sound although neither is the
// exact number.
int OpenDescriptors() {
    int count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (::readdir(dir)) ++count;
        ::closedir(dir);
    }
    return count; // the same "." and ".." and the directory's own descriptor every time
}

// The real table with the case's call failing at its nth use.
SocketSystem FailingSystem(const FaultCase& c, std::shared_ptr<int> uses) {
    SocketSystem system = RealSocketSystem();
    // Copied out of the case, so that the functions stored in the table hold values and do not
    // refer to the parameter.
    const int error = c.errorNumber;
    const int nth = c.nth;
    // Counts each use and is true for one of them: with nth 2 the first use passes, the second
    // fails and the third passes again. The counter is shared, so copies of the table keep one
    // count, which the test also reads.
    auto failsNow = [uses, nth] { return ++*uses == nth; };
    switch (c.call) {
    case Call::Socket:
        system.socket = [failsNow, error](int domain, int type, int protocol) {
            if (failsNow()) {
                errno = error;
                return -1;
            }
            return ::socket(domain, type, protocol);
        };
        break;
    case Call::Connect:
        system.connect = [failsNow, error](int descriptor, const sockaddr* address, socklen_t length) {
            // An interrupted connect goes on in the background; any other failure never started one.
            const bool fails = failsNow();
            // For errors other than EINTR the real connect is not made. For EINTR it is, and its
            // result is replaced by the failure, so the caller has to wait for the connection
            // already under way and not treat it as lost.
            if (fails && error != EINTR) {
                errno = error;
                return -1;
            }
            const int result = ::connect(descriptor, address, length);
            if (fails) {
                errno = error;
                return -1;
            }
            return result;
        };
        break;
    case Call::Getsockopt:
        system.getsockopt = [failsNow, error](int descriptor, int level, int name, void* value, socklen_t* length) {
            if (failsNow()) {
                errno = error;
                return -1;
            }
            return ::getsockopt(descriptor, level, name, value, length);
        };
        break;
    case Call::ConnectResult:
        system.getsockopt = [failsNow, error](int descriptor, int level, int name, void* value, socklen_t* length) {
            // The real call goes first, because it fills in value; the case's error is then
            // written over what it reported.
            const int result = ::getsockopt(descriptor, level, name, value, length);
            // failsNow stands first in the condition so that each getsockopt counts as a use,
            // whichever option it asks for. The call still returns 0: the failure is in the value
            // and not in the result.
            if (failsNow() && result == 0 && level == SOL_SOCKET && name == SO_ERROR)
                std::memcpy(value, &error, sizeof error);
            return result;
        };
        break;
    case Call::Getpeername:
        // Used before the connected text is shown, which is why a failure here counts as a failed
        // connection and leaves the connecting text standing.
        system.getpeername = [failsNow, error](int descriptor, sockaddr* address, socklen_t* length) {
            if (failsNow()) {
                errno = error;
                return -1;
            }
            return ::getpeername(descriptor, address, length);
        };
        break;
    case Call::Send:
        // The return type is stated because the two returns differ, int for -1 and ssize_t for the
        // system's call, and it could not be deduced. A failed use sends nothing, so a retry must
        // send the whole request.
        system.send = [failsNow, error](int descriptor, const void* bytes, std::size_t size, int flags) -> ssize_t {
            if (failsNow()) {
                errno = error;
                return -1;
            }
            return ::send(descriptor, bytes, size, flags);
        };
        break;
    case Call::Recv:
        // Peeks and reads both come through here and count alike. A failed use leaves the data
        // waiting in the socket, so a retry still finds all of it.
        system.recv = [failsNow, error](int descriptor, void* bytes, std::size_t size, int flags) -> ssize_t {
            if (failsNow()) {
                errno = error;
                return -1;
            }
            return ::recv(descriptor, bytes, size, flags);
        };
        break;
    case Call::Close:
        system.close = [failsNow, error](int descriptor) {
            // Closes before reporting the failure, so the number may already belong to another
            // descriptor: a caller that closed it again after EINTR could close a stranger's.
            const int result = ::close(descriptor);
            if (failsNow()) {
                errno = error;
                return -1;
            }
            return result;
        };
        break;
    case Call::Lookup:
        // Runs on the socket's lookup thread; the test reads uses only after the answer has come back.
        system.resolve = [uses, nth, error](const std::string&) {
            ++*uses;
            ResolvedHost answer;
            // Any other use answers with the loopback address without asking the resolver, so the
            // case does not depend on the machine's host table.
            if (*uses != nth) {
                sockaddr_in localhost{};
                localhost.sin_family = AF_INET;
                localhost.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                sockaddr_storage address{};
                // The answer holds sockaddr_storage, which has room for either address family; the
                // IPv4 address is copied into its zeroed start.
                std::memcpy(&address, &localhost, sizeof localhost);
                answer.addresses.push_back(address);
            } else if (error != 0) {
                answer.error = EAI_NONAME;
            }
            return answer;
        };
        break;
    }
    return system;
}

class SocketFaultTest : public ::testing::TestWithParam<FaultCase> {};

// Whatever call fails, the fetch shows the error text with its code in the stages the
// program promises, ends once and Idle, and leaves no descriptor open.
TEST_P(SocketFaultTest, ShowsTheErrorEndsIdleAndLeavesNoDescriptorOpen) {
    const FaultCase& c = GetParam();
    // Held by pointer so that the server can be destroyed before the descriptors are counted at
    // the end.
    auto server = std::make_unique<TestServer>(
        std::vector<ConnectionScript>{ConnectionScript{true, {Piece{kPage}}, Ending::Close}});
    // Taken with the server already listening, so the number includes its listener; the final
    // check takes that one off again.
    const int descriptorsBefore = OpenDescriptors();
    auto uses = std::make_shared<int>(0);
    const SocketSystem system = FailingSystem(c, uses);
    const std::string host = c.call == Call::Lookup ? "localhost" : "127.0.0.1";
    const std::string connecting = "Соединение в " + host + " ...";
    const std::string connected = "Соединение с " + host + " (127.0.0.1) установлено";
    const std::string received = "Прием данных с " + host + " (127.0.0.1) -> " + std::to_string(kPage.size()) + " байт";
    {
        // The probe lives in a block of its own: its socket must be gone before the count after
        // the block.
        FetchProbe probe(Endpoint{host, server->port()}, system);
        probe.fetch.refreshOrStop();
        // The end comes before the error, so a failing case has to wait for both; a surviving one
        // has no error to wait for.
        ASSERT_TRUE(RunUntil(
            [&] { return !probe.ends.empty() && (c.effect == Effect::Survives || !probe.reporter.errors.empty()); }));
        testing::RunFor(50);
        // Without this a surviving case would pass even if its fault had never happened. More uses
        // than nth are fine, as a retry adds one.
        EXPECT_GE(*uses, c.nth) << "the failing call was never made";

        // Used for the send and recv errors, which quote the system's text; a failed connection
        // shows its code alone.
        const std::string message = std::strerror(c.errorNumber);
        std::vector<std::string> statuses;
        std::string error;
        switch (c.effect) {
        case Effect::Survives: statuses = {connecting, connected, received, "Все"}; break;
        case Effect::ConnectFails:
            statuses = {connecting};
            error = "Asynchronous socket error " + std::to_string(c.code);
            break;
        case Effect::SendFails:
            // The connection was up, so it is closed with the done text, but there is no count and
            // no page because nothing was received.
            statuses = {connecting, connected, "Все"};
            error = "Windows socket error: " + message + " (" + std::to_string(c.code) + "), on API 'send'";
            break;
        case Effect::RecvFails:
            statuses = {connecting, connected, "Все"};
            error = "Windows socket error: " + message + " (" + std::to_string(c.code) + "), on API 'recv'";
            break;
        case Effect::LookupFails:
            statuses = {"Все"};
            // Both kinds of failed lookup carry the code 11001 and differ in their words, chosen
            // by the same zero or nonzero number as in the lookup function.
            error = std::string("Windows socket error: ") +
                    (c.errorNumber != 0 ? "Host not found" : "No address for the host") + " (" +
                    std::to_string(c.code) + "), on API 'ASync Lookup'";
            break;
        }
        EXPECT_EQ(probe.statuses, statuses);
        // An empty text stands for no error at all; otherwise there must be exactly one, so a
        // failure reported twice is caught.
        EXPECT_EQ(probe.reporter.errors, error.empty() ? std::vector<std::string>{} : std::vector<std::string>{error});
        EXPECT_EQ(probe.pages,
                  c.effect == Effect::Survives ? std::vector<std::string>{kPage} : std::vector<std::string>{});
        ASSERT_EQ(probe.ends.size(), 1u);
        EXPECT_EQ(probe.ends[0].errors, 0u) << "the fetch ends before its error is shown";
        EXPECT_FALSE(probe.ends[0].connected);
        EXPECT_FALSE(probe.fetch.isConnected());
        EXPECT_FALSE(probe.fetch.isConnecting());
        if (c.effect == Effect::Survives) {
            ASSERT_EQ(server->requests().size(), 1u);
            // A send that was interrupted or put off must neither lose nor repeat bytes: the
            // server sees the request once and whole.
            EXPECT_EQ(server->requests()[0], probe.fetch.requestText());
        }
    }
    server.reset();
    // Waits up to two seconds, as descriptors may be released a little later. With 12 counted at
    // the start, at most 11 may remain; fewer is accepted, since one open at the first count may
    // have closed since.
    EXPECT_TRUE(RunUntil([&] { return OpenDescriptors() <= descriptorsBefore - 1; }, 2000))
        << OpenDescriptors() << " descriptors open, " << descriptorsBefore - 1 << " without the server's listener";
}

// Several errno values share a code: EPIPE and ECONNRESET both give 10054, and ENOTCONN from
// getpeername is shown as a refusal, 10061. The code 0 in surviving cases is not looked at. Recv
// appears with nth 1 and 2 to fail the peek and the read separately.
INSTANTIATE_TEST_SUITE_P(
    Calls, SocketFaultTest,
    ::testing::Values(
        FaultCase{"SocketOutOfDescriptors", Call::Socket, 1, EMFILE, Effect::ConnectFails, 10024},
        FaultCase{"SocketOutOfBuffers", Call::Socket, 1, ENOBUFS, Effect::ConnectFails, 10055},
        FaultCase{"SocketNotAllowed", Call::Socket, 1, EACCES, Effect::ConnectFails, 10013},
        FaultCase{"SocketFamilyUnsupported", Call::Socket, 1, EAFNOSUPPORT, Effect::ConnectFails, 10047},
        FaultCase{"ConnectRefusedAtOnce", Call::Connect, 1, ECONNREFUSED, Effect::ConnectFails, 10061},
        FaultCase{"ConnectNetworkUnreachable", Call::Connect, 1, ENETUNREACH, Effect::ConnectFails, 10051},
        FaultCase{"ConnectAddressNotAvailable", Call::Connect, 1, EADDRNOTAVAIL, Effect::ConnectFails, 10049},
        FaultCase{"ConnectNotAllowed", Call::Connect, 1, EACCES, Effect::ConnectFails, 10013},
        FaultCase{"ConnectInterrupted", Call::Connect, 1, EINTR, Effect::Survives, 0},
        FaultCase{"GetsockoptInterrupted", Call::Getsockopt, 1, EINTR, Effect::Survives, 0},
        FaultCase{"GetsockoptBadDescriptor", Call::Getsockopt, 1, EBADF, Effect::ConnectFails, 10009},
        FaultCase{"GetsockoptOutOfBuffers", Call::Getsockopt, 1, ENOBUFS, Effect::ConnectFails, 10055},
        FaultCase{"ConnectionRefused", Call::ConnectResult, 1, ECONNREFUSED, Effect::ConnectFails, 10061},
        FaultCase{"ConnectionTimedOut", Call::ConnectResult, 1, ETIMEDOUT, Effect::ConnectFails, 10060},
        FaultCase{"ConnectionHostUnreachable", Call::ConnectResult, 1, EHOSTUNREACH, Effect::ConnectFails, 10065},
        FaultCase{"ConnectionStillInProgress", Call::ConnectResult, 1, EINPROGRESS, Effect::Survives, 0},
        FaultCase{"GetpeernameNotConnected", Call::Getpeername, 1, ENOTCONN, Effect::ConnectFails, 10061},
        FaultCase{"GetpeernameOutOfBuffers", Call::Getpeername, 1, ENOBUFS, Effect::ConnectFails, 10055},
        FaultCase{"SendBrokenPipe", Call::Send, 1, EPIPE, Effect::SendFails, 10054},
        FaultCase{"SendReset", Call::Send, 1, ECONNRESET, Effect::SendFails, 10054},
        FaultCase{"SendOutOfBuffers", Call::Send, 1, ENOBUFS, Effect::SendFails, 10055},
        FaultCase{"SendInterrupted", Call::Send, 1, EINTR, Effect::Survives, 0},
        FaultCase{"SendWouldBlock", Call::Send, 1, EAGAIN, Effect::Survives, 0},
        FaultCase{"PeekReset", Call::Recv, 1, ECONNRESET, Effect::RecvFails, 10054},
        FaultCase{"PeekInterrupted", Call::Recv, 1, EINTR, Effect::Survives, 0},
        FaultCase{"PeekWouldBlock", Call::Recv, 1, EAGAIN, Effect::Survives, 0},
        FaultCase{"ReadReset", Call::Recv, 2, ECONNRESET, Effect::RecvFails, 10054},
        FaultCase{"ReadTimedOut", Call::Recv, 2, ETIMEDOUT, Effect::RecvFails, 10060},
        FaultCase{"ReadInterrupted", Call::Recv, 2, EINTR, Effect::Survives, 0},
        FaultCase{"CloseInterrupted", Call::Close, 1, EINTR, Effect::Survives, 0},
        FaultCase{"CloseInputOutputError", Call::Close, 1, EIO, Effect::Survives, 0},
        FaultCase{"LookupHostNotFound", Call::Lookup, 1, EHOSTUNREACH, Effect::LookupFails, 11001},
        FaultCase{"LookupWithoutAddresses", Call::Lookup, 1, 0, Effect::LookupFails, 11001}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace varkon::fetch

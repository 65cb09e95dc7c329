// SPDX-License-Identifier: MIT
#pragma once

#include "core/fetch/endpoint.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

// Every text a fetch shows or sends, in UTF-8: the status texts, the error texts and the request.
namespace varkon::fetch {

// The stages of a fetch that wait on the network.
enum class WaitStage { NameLookup, Connection, Data };

// The operations a failure names in its error text.
enum class Operation { Lookup, Receive, Send };

// The Windows Sockets code of a failed host lookup (host not found).
inline constexpr int kLookupFailedCode = 11001;

// The exact request bytes for server: GET /status/ over HTTP/1.0 with the Host, Accept and User-Agent lines.
std::string RequestText(const Endpoint& server);

// "Соединение в HOST ...": the lookup has succeeded and the connection is attempted.
std::string ConnectingText(std::string_view host);

// "Соединение с HOST (ADDRESS) установлено".
std::string ConnectedText(std::string_view host, std::string_view address);

// "Прием данных с HOST (ADDRESS) -> BYTES байт".
std::string ReceivingText(std::string_view host, std::string_view address, std::size_t bytes);

// "Все": the server closed the connection, or the connection failed after it was made.
std::string DoneText();

// "Остановлено": the user, or the size bound, stopped the transfer.
std::string StoppedText();

// The name of an operation in error texts: "ASync Lookup", "recv", "send".
std::string_view OperationName(Operation operation);

// "Windows socket error: <message> (<code>), on API '<api>'" with trailing blanks and periods cut from message.
std::string WindowsSocketErrorText(std::string_view message, int code, std::string_view api);

// "Asynchronous socket error <code>".
std::string AsyncSocketErrorText(int code);

// The error text shown when a server's answer passes the page bound of 256 MiB.
std::string PageTooLargeText();

// "the answer was cut short: RECEIVED of DECLARED bytes": the server closed before the body's declared length arrived.
std::string CutShortText(std::uint64_t received, std::uint64_t declared);

// The window's form of CutShortText: "Ответ сервера оборван: получено RECEIVED из DECLARED байт".
std::string CutShortWindowText(std::uint64_t received, std::uint64_t declared);

// The error text of a fetch given up after waiting timeout in a stage, e.g. "no answer to the connection attempt to 127.0.0.1 port 8080 in 5 s".
std::string TimeoutText(WaitStage stage, const Endpoint& server, std::chrono::seconds timeout);

} // namespace varkon::fetch

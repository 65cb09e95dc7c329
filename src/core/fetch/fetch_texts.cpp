// SPDX-License-Identifier: MIT
#include "core/fetch/fetch_texts.h"

namespace varkon::fetch {

// Builds the strings of a fetch by joining fixed wording with the values passed in; the functions
// share no state. The request ends with an empty line, which tells the server that the headers are
// over.
std::string RequestText(const Endpoint& server) {
    return "GET /status/ HTTP/1.0\r\n"
           "Host: " +
           HostHeaderText(server) +
           "\r\n"
           "Accept: text/html, */*\r\n"
           "User-Agent: Mozilla/3.0 (compatible; VarkonSocket)\r\n"
           "\r\n";
}

std::string ConnectingText(std::string_view host) {
    return "Соединение в " + std::string(host) + " ...";
}

std::string ConnectedText(std::string_view host, std::string_view address) {
    return "Соединение с " + std::string(host) + " (" + std::string(address) + ") установлено";
}

std::string ReceivingText(std::string_view host, std::string_view address, std::size_t bytes) {
    return "Прием данных с " + std::string(host) + " (" + std::string(address) + ") -> " + std::to_string(bytes) +
           " байт";
}

std::string DoneText() {
    return "Все";
}

std::string StoppedText() {
    return "Остановлено";
}

std::string_view OperationName(Operation operation) {
    switch (operation) {
    case Operation::Lookup: return "ASync Lookup";
    case Operation::Receive: return "recv";
    // Send leaves the switch for the return below, which also answers for a value outside the
    // enum, so that the function returns a name in every case.
    case Operation::Send: break;
    }
    return "send";
}

// Trimming shortens only the local view, and a message of nothing but blanks and periods ends up
// empty. "Host not found. " with 11001 and "recv" gives "Windows socket error: Host not found
// (11001), on API 'recv'".
std::string WindowsSocketErrorText(std::string_view message, int code, std::string_view api) {
    while (!message.empty() && (message.back() == ' ' || message.back() == '.')) message.remove_suffix(1);
    return "Windows socket error: " + std::string(message) + " (" + std::to_string(code) + "), on API '" +
           std::string(api) + "'";
}

std::string AsyncSocketErrorText(int code) {
    return "Asynchronous socket error " + std::to_string(code);
}

std::string PageTooLargeText() {
    return "Ответ сервера больше 256 МиБ, прием данных остановлен";
}

std::string CutShortText(std::uint64_t received, std::uint64_t declared) {
    return "the answer was cut short: " + std::to_string(received) + " of " + std::to_string(declared) + " bytes";
}

std::string CutShortWindowText(std::uint64_t received, std::uint64_t declared) {
    return "Ответ сервера оборван: получено " + std::to_string(received) + " из " + std::to_string(declared) + " байт";
}

std::string TimeoutText(WaitStage stage, const Endpoint& server, std::chrono::seconds timeout) {
    const std::string where = server.host + " port " + std::to_string(server.port);
    const std::string after = " in " + std::to_string(timeout.count()) + " s";
    switch (stage) {
    case WaitStage::NameLookup: return "no answer to the name lookup of " + server.host + after;
    case WaitStage::Connection: return "no answer to the connection attempt to " + where + after;
    case WaitStage::Data: break;
    }
    return "no data from " + where + after;
}

} // namespace varkon::fetch

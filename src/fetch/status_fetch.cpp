// SPDX-License-Identifier: MIT
#include "fetch/status_fetch.h"

#include "text/codepage1251.h"

#include <utility>

namespace varkon::fetch {

namespace {

std::string Cp1251(std::string_view utf8) {
    return text::Utf8ToCp1251(utf8);
}

} // namespace

std::string PageTooLargeText() {
    return Cp1251("Ответ сервера больше 256 МиБ, прием данных остановлен");
}

StatusFetch::StatusFetch(Endpoint server, report::ErrorReporter& errors, QObject* parent, const SocketSystem& system)
    : QObject(parent), m_server(std::move(server)), m_errors(errors), m_clientSocket(*this, this, system) {
    connect(&m_clientSocket, &ClientSocket::connecting, this, &StatusFetch::ClientSocket1Connecting);
    connect(&m_clientSocket, &ClientSocket::connected, this, &StatusFetch::ClientSocket1Connect);
    connect(&m_clientSocket, &ClientSocket::dataAvailable, this, &StatusFetch::ClientSocket1Read);
    connect(&m_clientSocket, &ClientSocket::disconnected, this, &StatusFetch::ClientSocket1Disconnect);
}

std::string StatusFetch::requestText() const {
    return "GET /status/ HTTP/1.0\r\n"
           "Host: " +
           HostHeaderText(m_server) +
           "\r\n"
           "Accept: text/html, */*\r\n"
           "User-Agent: Mozilla/3.0 (compatible; VarkonSocket)\r\n"
           "\r\n";
}

void StatusFetch::refreshOrStop() {
    if (m_abandoned) return;
    if (m_clientSocket.isActive()) {
        m_stoppedByUser = true;
        m_clientSocket.close();
        return;
    }
    emit fetchStarting();
    m_stoppedByUser = false;
    m_running = true;
    m_clientSocket.setHost(m_server.host);
    m_clientSocket.setPort(m_server.port);
    m_clientSocket.open();
}

void StatusFetch::abandon() {
    m_abandoned = true;
    m_running = false;
    QObject::disconnect(&m_clientSocket, nullptr, this, nullptr);
    m_clientSocket.close();
}

void StatusFetch::end() {
    if (!m_running) return;
    m_running = false;
    emit fetchEnded();
}

void StatusFetch::reportError(const std::string& message) {
    if (m_abandoned) return;
    end();
    m_errors.reportError(message);
}

void StatusFetch::ClientSocket1Connecting() {
    emit statusText(Cp1251("Соединение в ") + m_server.host + " ...");
}

void StatusFetch::ClientSocket1Connect() {
    emit statusText(Cp1251("Соединение с ") + m_server.host + " (" + m_clientSocket.peerAddressText() + ") " +
                    Cp1251("установлено"));
    m_pageBuffer.clear();
    m_clientSocket.sendText(requestText());
}

void StatusFetch::ClientSocket1Read() {
    std::optional<std::string> received = m_clientSocket.readAvailable();
    if (!received) return;
    if (received->size() > kMaxPageBytes - m_pageBuffer.size()) {
        m_stoppedByUser = true;
        m_clientSocket.close();
        m_errors.reportError(PageTooLargeText());
        return;
    }
    m_pageBuffer += *received;
    emit statusText(Cp1251("Прием данных с ") + m_server.host + " (" + m_clientSocket.peerAddressText() + ") -> " +
                    std::to_string(m_pageBuffer.size()) + Cp1251(" байт"));
}

void StatusFetch::ClientSocket1Disconnect() {
    if (m_stoppedByUser) {
        emit statusText(Cp1251("Остановлено"));
        end();
        return;
    }
    emit statusText(Cp1251("Все"));
    if (!m_pageBuffer.empty()) {
        std::string page = std::move(m_pageBuffer);
        m_pageBuffer.clear();
        emit pageReceived(page);
    }
    end();
}

} // namespace varkon::fetch

// SPDX-License-Identifier: MIT
#include "core/fetch/fetch_result.h"

#include <type_traits>
#include <utility>
#include <variant>

namespace varkon::fetch {

// Gathers a fetch's actions into one FetchResult: carryOut picks a branch by the action's type at
// compile time, which fills the result or calls a callback, and take hands the result over.
FetchCollector::FetchCollector(std::function<void(const std::string& utf8)> onStatus, std::function<void()> onEnded)
    : m_onStatus(std::move(onStatus)), m_onEnded(std::move(onEnded)) {}

void FetchCollector::carryOut(const FetchAction& action) {
    std::visit(
        [this](const auto& a) {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, action::ShowStatus>) {
                if (m_onStatus) m_onStatus(a.text);
            } else if constexpr (std::is_same_v<A, action::HandOverPage>) {
                m_result.table = std::move(*a.table);
                m_result.holdsTable = a.holdsTable;
                m_result.bytes = a.bytes;
            } else if constexpr (std::is_same_v<A, action::ReportError>) {
                if (m_result.error.empty()) m_result.error = a.text;
            } else if constexpr (std::is_same_v<A, action::FetchEnded>) {
                // Set before the callback runs, so that onEnded already finds ended() true and may
                // call take() itself.
                m_ended = true;
                if (m_onEnded) m_onEnded();
            }
        },
        action);
}

FetchResult FetchCollector::take() {
    m_ended = false;
    // The exchange puts a fresh result in place; a plain move would leave an optional that still
    // counts as holding a table.
    return std::exchange(m_result, {});
}

} // namespace varkon::fetch

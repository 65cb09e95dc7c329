// SPDX-License-Identifier: MIT
#pragma once

#include "core/fetch/fetch_events.h"
#include "core/players/player_table.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace varkon::fetch {

// How one fetch ended.
struct FetchResult {
    // The response's player table, when the server closed after sending at least one byte.
    std::optional<players::PlayerTable> table;
    bool holdsTable = false; // whether the response's longest line holds a player table (see players::ParsePage)
    std::uint64_t bytes = 0; // the response's length in bytes
    std::string error;       // the first error's text in UTF-8; empty when none came
};

// Whoever shows a fetch that runs to its end without a window: the fetch's shown actions collected into a FetchResult.
class FetchCollector : public ActionSink {
public:
    // Every status text (UTF-8) goes to onStatus, and the end to onEnded, when they are set.
    explicit FetchCollector(std::function<void(const std::string& utf8)> onStatus = {},
                            std::function<void()> onEnded = {});

    // ShowStatus goes to onStatus, HandOverPage becomes the table, the first ReportError the error, FetchEnded the end; every other action does nothing.
    void carryOut(const FetchAction& action) override;

    // Whether the fetch has ended; its error, if any, has been reported too by the time the ending event returns.
    bool ended() const noexcept { return m_ended; }
    // What was collected; the collector starts again empty.
    FetchResult take();

private:
    std::function<void(const std::string&)> m_onStatus;
    std::function<void()> m_onEnded;
    FetchResult m_result;
    bool m_ended = false;
};

} // namespace varkon::fetch

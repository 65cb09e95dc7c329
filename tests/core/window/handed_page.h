// SPDX-License-Identifier: MIT
#pragma once

#include "core/fetch/fetch_events.h"
#include "core/players/page_stream.h"

#include <memory>
#include <string_view>

namespace varkon::testsupport {

// The action by which a fetch hands answer over: read into its table as the bytes arrived.
inline fetch::action::HandOverPage HandedOver(std::string_view answer) {
    players::PageStream stream;
    stream.append(answer);
    fetch::action::HandOverPage page;
    page.bytes = answer.size();
    page.table = std::make_shared<players::PlayerTable>(stream.finish(&page.holdsTable));
    return page;
}

} // namespace varkon::testsupport

// SPDX-License-Identifier: MIT
#include "core/errorbox/error_box_rules.h"

#include "core/text/codepage1251.h"

namespace varkon::errorbox {

// Forms an error box's text and caption from UTF-8 input. The text is judged by its last byte
// alone: "Failed" gains a full stop, while "Done!" and an empty text stay as they are. The caption
// is cut out of a path and then lower-cased one character at a time by way of Windows-1251.
std::string ErrorBoxText(std::string_view message) {
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) text += '.';
    return text;
}

namespace {

// The length of the UTF-8 character that starts with lead; 1 for a byte that starts none.
std::size_t CharacterLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

} // namespace

// "/opt/MyTool.bin" gives "Mytool"; "/opt/.tool" leaves no name before the dot, so the caption is
// empty.
std::string ErrorBoxCaption(std::string_view programPath) {
    const auto slash = programPath.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? programPath : programPath.substr(slash + 1);
    name = name.substr(0, name.find('.'));
    if (name.empty()) return {};
    std::string caption;
    for (std::size_t at = 0; at < name.size();) {
        // substr stops at the end of name, so a character cut short there is taken as it is and at
        // never passes the end.
        const std::string_view character = name.substr(at, CharacterLength(static_cast<unsigned char>(name[at])));
        const text::Cp1251Encoding encoded = text::EncodeCp1251Exactly(character);
        if (at > 0 && encoded.result == text::Cp1251Encoding::Result::Exact)
            caption += text::Cp1251ToUtf8(text::LowerCase1251(encoded.bytes));
        else
            caption += character;
        at += character.size();
    }
    return caption;
}

} // namespace varkon::errorbox

// SPDX-License-Identifier: MIT
#include "errorbox/error_box_rules.h"

#include "text/codepage1251.h"

namespace varkon::errorbox {

// Shapes an error message and a program path into box text and caption, comparing bytes by value:
// "!" (33) sorts before "." (46) and gets no dot, while a letter gets one.
std::string ErrorBoxText(std::string_view message) {
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) text += '.';
    return text;
}

std::string ErrorBoxCaption(std::string_view programPath) {
    const auto slash = programPath.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? programPath : programPath.substr(slash + 1);
    name = name.substr(0, name.find('.'));
    if (name.empty()) return {};
    return std::string(1, name.front()) + text::LowerCase1251(name.substr(1));
}

} // namespace varkon::errorbox

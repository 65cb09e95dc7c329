// SPDX-License-Identifier: MIT
#include "win32/error_box.h"

#include "core/errorbox/error_box_rules.h"
#include "win32/wide_text.h"

#include <string_view>

namespace varkon::win {
namespace {

// The error box's caption: the program file's name, as the error box rules make it.
std::wstring ErrorCaption() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring_view file(path, length);
    const auto slash = file.find_last_of(L"\\/");
    if (slash != std::wstring_view::npos) file.remove_prefix(slash + 1);
    return WideFromUtf8(errorbox::ErrorBoxCaption(Utf8FromWide(file)));
}

} // namespace

void ShowErrorBox(HWND owner, const std::string& utf8) {
    const std::wstring text = WideFromUtf8(errorbox::ErrorBoxText(utf8));
    const std::wstring caption = ErrorCaption();
    MessageBoxW(owner, text.c_str(), caption.c_str(), MB_OK | MB_ICONSTOP);
}

} // namespace varkon::win

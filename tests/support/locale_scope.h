// SPDX-License-Identifier: MIT
#pragma once

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

namespace varkon::testsupport {

// Runs the process under another locale (all categories, as setlocale(LC_ALL, name)) until it
// goes out of scope. LANGUAGE, which would put its own message language before the locale's,
// is unset meanwhile. ok() is false when the system does not have the locale.
class LocaleScope {
public:
    explicit LocaleScope(const char* name) : m_saved(std::setlocale(LC_ALL, nullptr)) {
        if (const char* language = std::getenv("LANGUAGE")) m_language = language;
        ::unsetenv("LANGUAGE");
        m_ok = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~LocaleScope() {
        std::setlocale(LC_ALL, m_saved.c_str());
        if (m_language) ::setenv("LANGUAGE", m_language->c_str(), 1);
    }
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

    bool ok() const { return m_ok; }

private:
    std::string m_saved;
    std::optional<std::string> m_language;
    bool m_ok = false;
};

} // namespace varkon::testsupport

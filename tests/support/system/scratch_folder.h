// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace varkon::testsupport {

// An empty folder of the running test's own under the system's temporary folder, removed with everything in it when
// the object goes; prefix keeps the folders of different suites apart.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix)
        : m_path(std::filesystem::temp_directory_path() /
                 (prefix + testing::UnitTest::GetInstance()->current_test_info()->name())) {
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // The folder's path in UTF-8, as the program's own functions take it.
    std::string utf8() const {
        const auto text = m_path.u8string();
        return std::string(text.begin(), text.end());
    }

private:
    std::filesystem::path m_path;
};

} // namespace varkon::testsupport

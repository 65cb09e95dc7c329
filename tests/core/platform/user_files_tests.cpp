// SPDX-License-Identifier: MIT
#include "core/platform/user_files.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

using varkon::platform::FileText;
using varkon::platform::PathIn;
using varkon::platform::ReadWholeFile;
using varkon::platform::SaveFileAtomically;
namespace fs = std::filesystem;

// Checks how paths are joined and how whole files are saved and read back. Paths are UTF-8 strings
// built with PathIn; SaveFileAtomically returns an empty string for success and a reason
// otherwise, while ReadWholeFile reports a result along with the bytes. The UserFilesTest tests
// work on real files in a scratch folder held by the fixture, so each starts with a folder of its
// own.
struct PathInCase {
    const char* name;
    const char* folder;
    const char* file;
    const char* path;
};

void PrintTo(const PathInCase& c, std::ostream* out) {
    *out << c.name;
}

class PathInTest : public testing::TestWithParam<PathInCase> {};

TEST_P(PathInTest, JoinsWithOneSeparator) {
    EXPECT_EQ(PathIn(GetParam().folder, GetParam().file), GetParam().path);
}

// Both slashes end a folder on Windows, but elsewhere a backslash is part of a name, so "a\" still
// gets its separator. An empty folder adds none: a leading slash would turn the name into a path
// from the root.
const PathInCase kPathInCases[] = {
#if defined(_WIN32)
    {"Folder", "C:\\Users\\\xD0\xAF\\AppData\\Roaming", "Varkon status",
     "C:\\Users\\\xD0\xAF\\AppData\\Roaming\\Varkon status"},
    {"FolderEndingInBackslash", "C:\\", "friends.txt", "C:\\friends.txt"},
    {"FolderEndingInSlash", "C:/data/", "friends.txt", "C:/data/friends.txt"},
#else
    {"Folder", "/home/\xD0\xAF/.config", "varkon-status", "/home/\xD0\xAF/.config/varkon-status"},
    {"FolderEndingInSlash", "/", "friends.txt", "/friends.txt"},
    {"BackslashIsAnOrdinaryCharacter", "a\\", "b", "a\\/b"},
#endif
    {"NoFolder", "", "friends.txt", "friends.txt"},
};

INSTANTIATE_TEST_SUITE_P(Paths, PathInTest, testing::ValuesIn(kPathInCases),
                         [](const testing::TestParamInfo<PathInCase>& info) { return std::string(info.param.name); });

class UserFilesTest : public testing::Test {
protected:
    std::string folder() const { return m_scratch.utf8(); }

private:
    // GoogleTest builds a new fixture for every test, so no test sees files left by another.
    varkon::testsupport::ScratchFolder m_scratch{"varkon-user-files-"};
};

TEST_F(UserFilesTest, ASaveMakesEveryMissingFolderAndReplacesTheFile) {
    // A Cyrillic name, as a Russian user's profile folder has.
    const std::string inner = PathIn(PathIn(folder(), "\xD0\xB8\xD0\xB3\xD1\x80\xD0\xB0"), "b");
    const std::string path = PathIn(inner, "friends.txt");
    // With the folders absent as well, the answer is still Missing and not some other failure.
    EXPECT_EQ(ReadWholeFile(path).result, FileText::Result::Missing);
    ASSERT_EQ(SaveFileAtomically(path, "Zara\n"), "");
    // The second save meets an existing file; appending to it, or leaving the old text, would fail
    // the comparison below.
    ASSERT_EQ(SaveFileAtomically(path, "\xD0\x81\xD0\xB6\xD0\xB8\xD0\xBA\n"), "");
    const FileText read = ReadWholeFile(path);
    EXPECT_EQ(read.result, FileText::Result::Read);
    EXPECT_EQ(read.bytes, "\xD0\x81\xD0\xB6\xD0\xB8\xD0\xBA\n");
    std::vector<std::string> names;
    // The u8string tells the path that the bytes are UTF-8; on Windows a plain string would be
    // taken in the system's code page, and the Cyrillic folder would not be found.
    for (const auto& entry : fs::directory_iterator(fs::path(std::u8string(inner.begin(), inner.end()))))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"friends.txt"}) << "no new file is left beside it";
}

TEST_F(UserFilesTest, AFileWhereAFolderMustBeFailsTheSaveWithTheSystemsReason) {
    const std::string blocker = PathIn(folder(), "taken");
    ASSERT_EQ(SaveFileAtomically(blocker, "not a folder"), "");
    // The path needs "taken" to be a folder, but it is a file, so the folder "b" cannot be made
    // inside it.
    const std::string path = PathIn(PathIn(blocker, "b"), "friends.txt");
    EXPECT_NE(SaveFileAtomically(path, "Zara\n"), "");
    // Only a successful read is ruled out, which leaves open how the system reports a path that
    // leads through a file.
    EXPECT_NE(ReadWholeFile(path).result, FileText::Result::Read);
    // The failed save must not remove or replace the file that stood in its way.
    EXPECT_EQ(ReadWholeFile(blocker).bytes, "not a folder");
}

} // namespace

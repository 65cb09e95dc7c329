// SPDX-License-Identifier: MIT
#include "core/friends/friend_book.h"

#include "core/platform/user_files.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using varkon::friends::FriendBook;
namespace fs = std::filesystem;

// Runs a friend book against real files in a scratch folder. Each test has its own fixture and so
// its own folder: it writes the friends file by hand, opens one or more books on the folder, loads
// them before changing them, and compares the raw bytes left on disk. Loading, adding, removing
// and noting friends give an empty string on success and a message otherwise, which is what the
// comparisons with "" check. Names go into the book as Windows-1251 bytes, while the file holds
// UTF-8.
class FriendBookTest : public testing::Test {
protected:
    std::string folder() const { return m_scratch.utf8(); }
    fs::path file() const { return m_scratch.path() / FriendBook::kFriendsFileName; }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // book opens the file. Binary mode keeps line ends as given.
    void write(const std::string& text) const { std::ofstream(file(), std::ios::binary) << text; }
    std::string read(const fs::path& path) const {
        std::ifstream in(path, std::ios::binary);
        // A file that cannot be opened reads as an empty string, so a wrong path shows up as
        // missing text and not as an error.
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The files in the folder besides the friends file and the last-seen times: none once a save is done.
    std::vector<std::string> strays() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_scratch.path())) {
            const std::string name = entry.path().filename().string();
            if (name != FriendBook::kFriendsFileName && name != FriendBook::kLastSeenFileName) names.push_back(name);
        }
        return names;
    }

private:
    varkon::testsupport::ScratchFolder m_scratch{"varkon-friends-"};
};

TEST_F(FriendBookTest, AMissingFileIsAnEmptyListMadeOnTheFirstChange) {
    // Neither the folder nor the file exists yet: loading reports no problem, and the first add
    // has to make both.
    FriendBook book(folder() + "/not-yet");
    EXPECT_EQ(book.load(), "");
    EXPECT_TRUE(book.list().empty());
    EXPECT_EQ(book.add("\xA8\xE6\xE8\xEA"), "");
    EXPECT_EQ(read(fs::path(folder()) / "not-yet" / FriendBook::kFriendsFileName), "Ёжик\n");
}

TEST_F(FriendBookTest, TwoWindowsKeepEachOthersChanges) {
    write("Zara\n");
    FriendBook first(folder());
    FriendBook second(folder());
    EXPECT_EQ(first.load(), "");
    EXPECT_EQ(second.load(), "");
    EXPECT_EQ(first.add("Mark"), "");
    // The second book loaded when the file held Zara alone. Writing its own copy plus Emma would
    // drop Mark, so a change has to start from what the file holds now.
    EXPECT_EQ(second.add("Emma"), "");
    EXPECT_EQ(first.remove("Zara"), "");
    EXPECT_EQ(read(file()), "Mark\nEmma\n");
    EXPECT_TRUE(first.contains("Emma")) << "a change brings the other window's in";
    EXPECT_TRUE(strays().empty());
}

TEST_F(FriendBookTest, ASaveIsANewFileInTheOldOnesPlace) {
    write("Zara\n");
    // A file written over in place would change under every name it has; a new one leaves the old name alone.
    const fs::path before = fs::path(folder()) / "before.txt";
    std::error_code linked;
    fs::create_hard_link(file(), before, linked);
    // Some file systems have no hard links; the test is then skipped, not failed.
    if (linked) GTEST_SKIP() << "no hard links here: " << linked.message();
    FriendBook book(folder());
    book.load();
    EXPECT_EQ(book.add("Mark"), "");
    EXPECT_EQ(read(file()), "Zara\nMark\n");
    EXPECT_EQ(read(before), "Zara\n");
    fs::remove(before);
}

TEST_F(FriendBookTest, ABadFileIsToldOnceUsedAndNotWrittenUntilAChange) {
    const std::string text = "Zara\n\xC2\xE0\xF0\n\xE6\x97\xA5\nMark\n";
    write(text);
    FriendBook book(folder());
    const std::string problem = book.load();
    EXPECT_NE(problem.find("строка 2"), std::string::npos) << problem;
    EXPECT_NE(problem.find(file().string()), std::string::npos) << problem;
    EXPECT_TRUE(book.contains("Zara"));
    EXPECT_TRUE(book.contains("Mark"));
    EXPECT_EQ(book.noteSeen({"Zara"}, 1000), "");
    EXPECT_EQ(read(file()), text) << "seeing friends does not rewrite the list";
    EXPECT_EQ(book.add("Emma"), "");
    EXPECT_EQ(read(file()), text + "Emma\n") << "the bad lines are kept as they were";
}

TEST_F(FriendBookTest, AFileThatCannotBeReadIsNeverWritten) {
    // Reading fails here although something exists at the path, so it must not be taken for a
    // missing file and replaced.
    fs::create_directories(file()); // a folder where the file should be
    FriendBook book(folder());
    EXPECT_NE(book.load(), "");
    EXPECT_NE(book.add("Zara"), "");
    EXPECT_TRUE(fs::is_directory(file()));
    EXPECT_FALSE(book.contains("Zara"));
}

TEST_F(FriendBookTest, LastSeenTimesOutliveTheBook) {
    write("Zara\nMark\n");
    {
        // The first book is gone at the end of this block, so the times checked below can come
        // only from disk. Noting Mark a minute later must leave Zara's earlier time alone.
        FriendBook book(folder());
        book.load();
        EXPECT_EQ(book.noteSeen({"Zara"}, 1'700'000'000), "");
        EXPECT_EQ(book.noteSeen({"Mark"}, 1'700'000'060), "");
    }
    FriendBook book(folder());
    book.load();
    EXPECT_EQ(book.lastSeen("Zara"), std::time_t(1'700'000'000));
    EXPECT_EQ(book.lastSeen("Mark"), std::time_t(1'700'000'060));
    EXPECT_EQ(book.lastSeen("Emma"), std::nullopt);
    EXPECT_TRUE(strays().empty());
}

TEST(FriendBookInMemory, ChangesWithoutFiles) {
    // A book made without a folder has an empty path, and its changes succeed in memory.
    FriendBook book;
    EXPECT_EQ(book.load(), "");
    EXPECT_EQ(book.add("Zara"), "");
    EXPECT_TRUE(book.contains("Zara"));
    EXPECT_EQ(book.friendsPath(), "");
}

} // namespace

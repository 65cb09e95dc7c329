// SPDX-License-Identifier: MIT
#include "core/platform/platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <thread>

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#include <sys/mman.h>
#endif

namespace {

using varkon::platform::FindBytes;
using namespace std::string_view_literals;

// Exercises the platform layer: byte search, aligned and huge-page memory, two tasks run side by
// side, UTC calendar fields and the modes of C files. Search results pass through FoundAt, which
// turns a pointer into an offset that can be compared with the standard library's answer. Each
// memory test hands its block back to FreeAligned with the size it was allocated with, and
// PageIsMapped asks the system about an address without reading it, so it also works once the
// block is gone. The file tests share a fixture that names and removes their scratch file.
constexpr std::size_t kAbsent = std::string_view::npos;

// Where FindBytes finds needle in text, as an offset, or kAbsent.
std::size_t FoundAt(std::string_view text, std::string_view needle) {
    const char* found = FindBytes(text, needle);
    // Null becomes npos, the very value string_view::find gives for no match, so both results
    // compare directly.
    if (found == nullptr) return kAbsent;
    // The whole match must lie inside the text. These are EXPECTs because the ASSERT macros return
    // without a value and cannot be used in a function that returns one.
    EXPECT_GE(found, text.data());
    EXPECT_LE(found + needle.size(), text.data() + text.size());
    return static_cast<std::size_t>(found - text.data());
}

struct SearchCase {
    const char* name;
    std::string text;
    std::string needle;
    // Offset of the first match, or kAbsent.
    std::size_t at;
};

void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << c.name;
}

// The instantiated suite is registered under the prefix "Cases/", so it stays apart from the plain
// test of the same name below.
class ByteSearch : public testing::TestWithParam<SearchCase> {};

TEST_P(ByteSearch, FindsTheFirstOccurrence) {
    const SearchCase& c = GetParam();
    EXPECT_EQ(FoundAt(c.text, c.needle), c.at);
}

// Several cases punish a search that skips too far. In "abababac" the needle "ababac" matches five
// bytes at offset 0 and then fails; the real match starts at 2, inside the bytes already matched.
// Texts with NUL bytes are built with an explicit length, since a plain literal would end at the
// first one.
const SearchCase kSearchCases[] = {
    {"EmptyNeedleAtTheStart", "abc", "", 0},
    {"EmptyNeedleInEmptyText", "", "", 0},
    {"NeedleLongerThanText", "ab", "abc", kAbsent},
    {"WholeText", "abc", "abc", 0},
    {"OneByteAtTheEnd", "abc", "c", 2},
    {"Absent", "abcabc", "abd", kAbsent},
    {"FirstOfSeveral", "xabcabc", "bc", 2},
    {"OverlapsAnEarlierNearMiss", "aaaaab", "aab", 3},
    {"PeriodicNeedleAfterAPartialMatch", "abababac", "ababac", 2},
    {"CutNearTheEnd", "zzzzzyzzzy", "zzzy", 2},
    {"BytesAboveTheAsciiRange", "\xe0\xff\x80\xff\x81", "\xff\x81", 3},
    {"NulBytesAreOrdinary", std::string("a\0b\0c", 5), std::string("\0c", 2), 3},
    {"LongNeedleAbsent", std::string(5000, 'a'), std::string(1000, 'a') + "b", kAbsent},
    {"LongNeedleAtTheEnd", std::string(5000, 'a') + "b", std::string(1000, 'a') + "b", 4000},
    {"LongNeedleWithADifferentHead", "b" + std::string(5000, 'a'), "b" + std::string(1000, 'a'), 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, ByteSearch, testing::ValuesIn(kSearchCases),
                         [](const testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

// Texts and needles of two or three letters repeat themselves in every way a search can trip on (periods, partial
// matches that overlap); the standard library's search is the reference.
TEST(ByteSearch, AgreesWithTheStandardSearchOnSmallAlphabets) {
    std::mt19937 random(20261215);
    // The byte 0xff is negative where char is signed, which shows up comparisons or table lookups
    // that forget to convert it.
    for (const std::string_view letters : {"ab"sv, "abc"sv, "a\xff"sv}) {
        std::uniform_int_distribution<std::size_t> letter(0, letters.size() - 1);
        const auto word = [&](std::size_t length) {
            std::string out;
            for (std::size_t i = 0; i < length; ++i) out += letters[letter(random)];
            return out;
        };
        for (int round = 0; round < 20000; ++round) {
            // Texts may be empty and needles may be longer than the text; an empty needle is left
            // to the table above.
            const std::string text = word(std::uniform_int_distribution<std::size_t>(0, 40)(random));
            const std::string needle = word(std::uniform_int_distribution<std::size_t>(1, 9)(random));
            // ASSERT ends the test at the first mismatch, so one fault does not print thousands of
            // failures.
            ASSERT_EQ(FoundAt(text, needle), std::string_view(text).find(needle))
                << "text \"" << text << "\", needle \"" << needle << "\"";
        }
    }
}

struct AlignedCase {
    const char* name;
    std::size_t alignment;
    std::size_t bytes;
};

void PrintTo(const AlignedCase& c, std::ostream* os) {
    *os << c.name;
}

class AlignedBlock : public testing::TestWithParam<AlignedCase> {};

TEST_P(AlignedBlock, IsAlignedAndWritableThroughout) {
    const AlignedCase& c = GetParam();
    void* block = varkon::platform::AllocateAligned(c.alignment, c.bytes);
    // Stops here on null, as the lines below write through the pointer.
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % c.alignment, 0u);
    // Writes to the whole block, so memory that is not really there fails here; the last byte is
    // then read back.
    std::memset(block, 0x5a, c.bytes);
    EXPECT_EQ(static_cast<unsigned char*>(block)[c.bytes - 1], 0x5a);
    varkon::platform::FreeAligned(block, c.bytes);
}

// Each size is a whole multiple of its alignment: three pages of 4096, and 4 MiB for an alignment
// of 2 MiB.
const AlignedCase kAlignedCases[] = {
    {"Page", 4096, 3 * 4096},
    {"HugePage", std::size_t{2} << 20, std::size_t{4} << 20},
};

INSTANTIATE_TEST_SUITE_P(Cases, AlignedBlock, testing::ValuesIn(kAlignedCases),
                         [](const testing::TestParamInfo<AlignedCase>& info) { return std::string(info.param.name); });

// The advice changes how the memory is backed, never what it holds.
TEST(HugePages, AdviceKeepsTheBytes) {
    constexpr std::size_t kBytes = std::size_t{4} << 20;
    auto* block = static_cast<unsigned char*>(varkon::platform::AllocateAligned(std::size_t{2} << 20, kBytes));
    ASSERT_NE(block, nullptr);
    // Marks each 4096-byte page with its number plus one, cut to a byte: page 0 holds 1, page 255
    // holds 0 and page 256 holds 1 again. Neighbouring pages differ, so swapped or zeroed pages
    // would be noticed.
    for (std::size_t i = 0; i < kBytes; i += 4096) block[i] = static_cast<unsigned char>(i / 4096 + 1);
    // Comes after the writing on purpose: the pages already hold data that the advice must not
    // lose.
    varkon::platform::AdviseHugePages(block, kBytes);
    std::size_t changed = 0;
    // Counts the changed pages, so a failure gives one number instead of up to 1024 messages.
    for (std::size_t i = 0; i < kBytes; i += 4096) changed += block[i] != static_cast<unsigned char>(i / 4096 + 1);
    EXPECT_EQ(changed, 0u);
    varkon::platform::FreeAligned(block, kBytes);
}

// Whether the system still gives the process the page at address.
bool PageIsMapped(const void* address) {
#if defined(_WIN32)
    MEMORY_BASIC_INFORMATION info{};
    // VirtualQuery returns the number of bytes it filled in, so a failed query counts as not
    // mapped.
    return ::VirtualQuery(address, &info, sizeof info) == sizeof info && info.State != MEM_FREE;
#else
    unsigned char resident = 0;
    void* page = const_cast<void*>(address);
    // mincore fails with ENOMEM when the range is not mapped; any other error counts as mapped.
    // The address must be the start of a page, or the call fails with EINVAL and the answer is
    // true. errno is read only after a failure, when it has been set.
    return ::mincore(page, 4096, &resident) == 0 || errno != ENOMEM;
#endif
}

// A freed block leaves the process at once, its first and last pages alike, and is not kept for later.
TEST(FreedAlignedBlock, GoesBackToTheSystemAtOnce) {
    constexpr std::size_t kBytes = std::size_t{8} << 20;
    auto* block = static_cast<unsigned char*>(varkon::platform::AllocateAligned(std::size_t{2} << 20, kBytes));
    ASSERT_NE(block, nullptr);
    // Touches every page, so the block is really backed by memory before it is given back.
    std::memset(block, 1, kBytes);
    // Shows that the probe answers true for a live block; without this, the false after the
    // release would prove nothing.
    ASSERT_TRUE(PageIsMapped(block));
    ASSERT_TRUE(PageIsMapped(block + kBytes - 4096));
    varkon::platform::FreeAligned(block, kBytes);
    // Only the addresses are used from here on; reading through them would be an error.
    EXPECT_FALSE(PageIsMapped(block));
    EXPECT_FALSE(PageIsMapped(block + kBytes - 4096));
}

// Both tasks run at the same time, the second on the caller's thread, and the call returns once both are done:
// each task waits for a sign from the other, which only tasks running side by side can give each other.
TEST(RunBeside, RunsBothTasksAtOnceAndReturnsWhenBothAreDone) {
    // Guards the two started flags, which both tasks read and write.
    std::mutex mutex;
    std::condition_variable changed;
    bool thereStarted = false;
    bool hereStarted = false;
    bool thereSaw = false;
    bool hereSaw = false;
    std::thread::id thereThread;
    std::thread::id hereThread;
    // Raises the caller's own flag, wakes the other task and waits for that task's flag. The wait
    // gives up the mutex, which lets the other task raise its flag in the meantime.
    const auto signalAndWait = [&](bool& mine, const bool& other, bool& saw) {
        std::unique_lock lock(mutex);
        mine = true;
        changed.notify_all();
        // The predicate is tested before waiting, so a signal sent earlier is not lost. If the
        // tasks ran one after the other, the first would wait out the 20 seconds and store false:
        // the test fails instead of hanging.
        saw = changed.wait_for(lock, std::chrono::seconds(20), [&] { return other; });
    };
    varkon::platform::RunBeside(
        [&] {
            thereThread = std::this_thread::get_id();
            signalAndWait(thereStarted, hereStarted, thereSaw);
        },
        [&] {
            hereThread = std::this_thread::get_id();
            signalAndWait(hereStarted, thereStarted, hereSaw);
        });
    // Read without the mutex, which relies on RunBeside having finished both tasks before it
    // returns.
    EXPECT_TRUE(thereSaw);
    EXPECT_TRUE(hereSaw);
    EXPECT_EQ(hereThread, std::this_thread::get_id());
    EXPECT_NE(thereThread, std::this_thread::get_id());
}

struct TimeCase {
    const char* name;
    std::time_t time;
    // Given as people write them, with the full year and months from 1, except that weekdays count
    // from 0 for Sunday and yearDay from 0 for 1 January.
    int year, month, day, hour, minute, second, weekday, yearDay;
};

void PrintTo(const TimeCase& c, std::ostream* os) {
    *os << c.name;
}

class UtcTime : public testing::TestWithParam<TimeCase> {};

TEST_P(UtcTime, GivesTheCalendarFields) {
    const TimeCase& c = GetParam();
    const std::tm parts = varkon::platform::UtcCalendarTime(c.time);
    // std::tm counts years from 1900 and months from 0, so the epoch arrives as 70 and 0.
    EXPECT_EQ(parts.tm_year + 1900, c.year);
    EXPECT_EQ(parts.tm_mon + 1, c.month);
    EXPECT_EQ(parts.tm_mday, c.day);
    EXPECT_EQ(parts.tm_hour, c.hour);
    EXPECT_EQ(parts.tm_min, c.minute);
    EXPECT_EQ(parts.tm_sec, c.second);
    EXPECT_EQ(parts.tm_wday, c.weekday);
    EXPECT_EQ(parts.tm_yday, c.yearDay);
}

// 29 February follows 31 + 28 days, hence yearDay 59, and the last day of a leap year is 365. The
// time for 2100 is above 2147483647, so it needs a std::time_t wider than a signed 32-bit integer.
const TimeCase kTimeCases[] = {
    {"Epoch", 0, 1970, 1, 1, 0, 0, 0, 4, 0},
    {"LeapDay", 951'868'799, 2000, 2, 29, 23, 59, 59, 2, 59},
    {"LastSecondOfALeapYear", 1'483'228'799, 2016, 12, 31, 23, 59, 59, 6, 365},
    {"PastThe32BitEnd", 4'102'444'800, 2100, 1, 1, 0, 0, 0, 5, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, UtcTime, testing::ValuesIn(kTimeCases),
                         [](const testing::TestParamInfo<TimeCase>& info) { return std::string(info.param.name); });

// A scratch file in the system's temporary directory, removed at the end of the test.
class ScratchFile : public testing::Test {
protected:
    // Runs even when an ASSERT has ended the test early; removing a file that was never made is no
    // error.
    void TearDown() override { std::filesystem::remove(m_path); }
    // Carrying the test's name keeps the tests off each other's file when they run as separate
    // processes at once.
    const std::filesystem::path m_path =
        std::filesystem::temp_directory_path() /
        ("varkon_platform_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
};

TEST_F(ScratchFile, IsNoTerminal) {
    std::FILE* file = std::fopen(m_path.string().c_str(), "w");
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(varkon::platform::IsTerminal(file));
    std::fclose(file);
}

// A file opened as text passes line ends and other bytes unchanged once it is set to binary.
TEST_F(ScratchFile, BinaryModePassesBytesUnchanged) {
    // The literal is split because a hex escape takes in every hex digit that follows, so "\x1ad"
    // would be read as one character. The length counts the eight bytes: a, LF, b, CR, LF, c,
    // 0x1A, d.
    const std::string bytes("a\nb\r\nc\x1a"
                            "d",
                            8);
    std::FILE* file = std::fopen(m_path.string().c_str(), "w");
    ASSERT_NE(file, nullptr);
    // Must come before the first write: in text mode Windows would store each LF as CR LF. On
    // reading, it would fold CR LF into LF and take 0x1A as the end of the file.
    varkon::platform::SetBinaryMode(file);
    EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);

    file = std::fopen(m_path.string().c_str(), "r");
    ASSERT_NE(file, nullptr);
    varkon::platform::SetBinaryMode(file);
    // Larger than the eight bytes written, so added bytes would show in the comparison instead of
    // being cut off.
    char read[32];
    const std::size_t count = std::fread(read, 1, sizeof read, file);
    std::fclose(file);
    EXPECT_EQ(std::string(read, count), bytes);
}

} // namespace

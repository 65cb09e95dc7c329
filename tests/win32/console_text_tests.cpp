// SPDX-License-Identifier: MIT
// The command's text on Windows: characters on a console whatever its code page, the UTF-8 bytes
// unchanged on a file, a pipe or the null device. The console cases run in a process of this program's
// own on a pseudo console, which needs no display, and read back what the console shows.
#include "core/platform/platform.h"
#include "loopback_listener.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <winsock2.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// A status line and an error line as the command writes them: Cyrillic and LF line ends.
const std::string kText = "Подключение к серверу...\n"
                          "varkon-players: Ошибка: ё\n";

// kText as it reads on a console, line by line.
const std::wstring kFirstLine = L"Подключение к серверу...";
const std::wstring kSecondLine = L"varkon-players: Ошибка: ё";

constexpr SHORT kWidth = 120;
constexpr SHORT kHeight = 60;
constexpr SHORT kBufferRows = 300;
constexpr std::string_view kScenarioOption = "--console-scenario";
// The exit code of a console scenario that found nothing wrong.
constexpr DWORD kAllHeld = 7;
constexpr DWORD kNoExit = 99;

// What a console scenario found wrong, one line each, into a file the test reads; the scenario has no other
// output a test can read.
class Findings {
public:
    explicit Findings(const char* path) : m_path(path) {}
    void check(bool holds, const std::string& what) {
        if (!holds) m_lines += what + "\n";
    }
    [[noreturn]] void end() const {
        std::ofstream(m_path, std::ios::binary) << m_lines;
        std::exit(m_lines.empty() ? static_cast<int>(kAllHeld) : 1);
    }

private:
    std::string m_path;
    std::string m_lines;
};

// The characters of count cells of the console from row, column on, across the ends of rows.
std::wstring ConsoleCells(HANDLE console, SHORT row, SHORT column, DWORD count) {
    std::wstring cells(count, L'\0');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(console, cells.data(), count, COORD{column, row}, &read);
    cells.resize(read);
    return cells;
}

// A row of the console without the spaces that fill it.
std::wstring ConsoleRow(HANDLE console, SHORT row) {
    std::wstring cells = ConsoleCells(console, row, 0, static_cast<DWORD>(kWidth));
    cells.erase(cells.find_last_not_of(L' ') + 1);
    return cells;
}

SHORT CursorRow(HANDLE console) {
    CONSOLE_SCREEN_BUFFER_INFO info = {};
    GetConsoleScreenBufferInfo(console, &info);
    return info.dwCursorPosition.Y;
}

// UTF-8 of what a console shows, for a finding's message only.
std::string Utf8(const std::wstring& shown) {
    std::string utf8(shown.size() * 3, '\0');
    utf8.resize(
        static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, shown.data(), static_cast<int>(shown.size()),
                                                     utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr)));
    return utf8;
}

// A path of the test's build as Windows takes it: Wine shows the Unix root as drive Z.
std::wstring WindowsPath(std::string_view path) {
    std::wstring wide = std::filesystem::path(std::string(path)).wstring();
    for (wchar_t& c : wide)
        if (c == L'/') c = L'\\';
    return wide.starts_with(L'\\') ? L"Z:" + wide : wide;
}

// Waits up to milliseconds for a started process to end, ending it otherwise, and lets go of its handles; its exit
// code, or kNoExit.
DWORD WaitAndClose(const PROCESS_INFORMATION& process, DWORD milliseconds) {
    DWORD exitCode = kNoExit;
    if (WaitForSingleObject(process.hProcess, milliseconds) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &exitCode);
    else
        TerminateProcess(process.hProcess, kNoExit);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return exitCode;
}

// A port on 127.0.0.1 that nothing listens on: one the system gave a listener that is closed again.
std::uint16_t ClosedPort() {
    const LoopbackListener gone;
    return gone.port();
}

// Runs varkon-players with arguments on the console of this process, its standard streams on the console
// as a user's would be; its exit code, or kNoExit.
DWORD RunCommandOnThisConsole(const std::wstring& arguments) {
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    const HANDLE output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      &inherited, OPEN_EXISTING, 0, nullptr);
    const HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     &inherited, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = output;
    std::wstring commandLine = L"\"" + WindowsPath(VARKON_PLAYERS_EXE) + L"\" " + arguments;
    PROCESS_INFORMATION process = {};
    DWORD exitCode = kNoExit;
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        exitCode = WaitAndClose(process, 60000);
    CloseHandle(input);
    CloseHandle(output);
    return exitCode;
}

// On a console set to a code page with no Cyrillic: the platform's text through a stream on the console, then
// varkon-players' own table, error line and fetch status line; what the console shows must be the characters written.
[[noreturn]] void ConsoleScenario(const char* findingsPath, const char* closedPort) {
    Findings findings(findingsPath);
    findings.check(SetConsoleOutputCP(437) != 0, "the console's code page cannot be set");
    const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    const int descriptor =
        console == INVALID_HANDLE_VALUE ? -1 : _open_osfhandle(reinterpret_cast<intptr_t>(console), _O_BINARY);
    std::FILE* stream = descriptor >= 0 ? _fdopen(descriptor, "wb") : nullptr;
    if (stream == nullptr) {
        findings.check(false, "no stream on the console");
        findings.end();
    }
    findings.check(varkon::platform::IsTerminal(stream), "the console is not taken for a terminal");
    // Room for everything below without scrolling, which would move the rows read back.
    findings.check(SetConsoleScreenBufferSize(console, COORD{kWidth, kBufferRows}) != 0,
                   "the console's buffer cannot be made taller");

    // What the stream holds comes first, the text after it, and each line starts where the last one ended.
    const SHORT row = CursorRow(console);
    std::fputs("> ", stream);
    findings.check(varkon::platform::WriteText(stream, kText), "the write failed");
    findings.check(ConsoleRow(console, row) == L"> " + kFirstLine,
                   "the first line is not shown as written: " + Utf8(ConsoleRow(console, row)));
    findings.check(ConsoleRow(console, row + 1) == kSecondLine,
                   "the second line is not shown as written: " + Utf8(ConsoleRow(console, row + 1)));
    findings.check(CursorRow(console) == row + 2, "the cursor is not on the line after the text");

    // A text longer than one conversion, with a two-byte character where the first would end in the middle of it.
    const SHORT longRow = CursorRow(console);
    const std::size_t chunk = 8192;
    findings.check(varkon::platform::WriteText(stream, std::string(chunk - 1, 'a') + "Ёконец\n"),
                   "the long write failed");
    const std::wstring longText = std::wstring(chunk - 1, L'a') + L"Ёконец";
    findings.check(ConsoleCells(console, longRow, 0, static_cast<DWORD>(longText.size())) == longText,
                   "the long text is not shown whole");
    std::fflush(stream);

    // The command's table on standard output.
    const SHORT tableRow = CursorRow(console);
    const std::wstring page = WindowsPath(VARKON_TEST_DATA_DIR "/cyrillic_names.raw");
    findings.check(RunCommandOnThisConsole(L"--page \"" + page + L"\" --format json") == 0,
                   "varkon-players did not end with 0");
    const std::vector<std::wstring> table = {
        L"[",
        L"{\"name\": \"ЁЖИК\", \"karma\": 5, \"kills\": 0, \"fame\": 20, \"guild\": \"Стражи Ёлки\"},",
        L"{\"name\": \"Мария\", \"karma\": -3, \"kills\": 1, \"fame\": 7, \"guild\": \"\"},",
        L"{\"name\": \"ЉУБА Ђ\", \"karma\": 0, \"kills\": 0, \"fame\": 0, \"guild\": \"&nbsp;\"}",
        L"]",
    };
    for (std::size_t i = 0; i < table.size(); ++i)
        findings.check(ConsoleRow(console, static_cast<SHORT>(tableRow + i)) == table[i],
                       "row " + std::to_string(i) + " of the table is not shown as printed: " +
                           Utf8(ConsoleRow(console, static_cast<SHORT>(tableRow + i))));

    // An error line on standard error.
    const SHORT errorRow = CursorRow(console);
    findings.check(RunCommandOnThisConsole(L"--page no-such-page.raw") == 1, "a missing page did not end with 1");
    findings.check(ConsoleRow(console, errorRow).starts_with(L"varkon-players: no-such-page.raw: "),
                   "the error line is not shown");

    // A fetch from a server that refuses: the fetch's Russian status line, then the error line.
    const SHORT fetchRow = CursorRow(console);
    SetEnvironmentVariableW(L"VARKON_STATUS_SERVER",
                            (L"127.0.0.1:" + std::wstring(closedPort, closedPort + std::strlen(closedPort))).c_str());
    findings.check(RunCommandOnThisConsole(L"") == 1, "a refused fetch did not end with 1");
    findings.check(ConsoleRow(console, fetchRow) == L"Соединение в 127.0.0.1 ...",
                   "the fetch's status line is not shown as written: " + Utf8(ConsoleRow(console, fetchRow)));
    const std::wstring refused = ConsoleRow(console, fetchRow + 1);
    findings.check(refused.starts_with(L"varkon-players: ") && refused.find(L"10061") != std::wstring::npos,
                   "the refusal is not shown: " + Utf8(refused));
    std::fclose(stream);
    findings.end();
}

// Runs this program with arguments on a pseudo console, reading what the console sends so that it never
// waits; the exit code, or kNoExit.
DWORD RunOnPseudoConsole(const std::wstring& arguments) {
    HANDLE inputRead = nullptr;
    HANDLE inputWrite = nullptr;
    HANDLE outputRead = nullptr;
    HANDLE outputWrite = nullptr;
    if (!CreatePipe(&inputRead, &inputWrite, nullptr, 0) || !CreatePipe(&outputRead, &outputWrite, nullptr, 0))
        return kNoExit;
    HPCON console = nullptr;
    if (FAILED(CreatePseudoConsole(COORD{kWidth, kHeight}, inputRead, outputWrite, 0, &console))) return kNoExit;
    std::thread drain([outputRead] {
        char buffer[4096];
        DWORD count = 0;
        while (ReadFile(outputRead, buffer, sizeof buffer, &count, nullptr) && count > 0) {
        }
    });
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> attributes(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    InitializeProcThreadAttributeList(list, 1, 0, &size);
    UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE, console, sizeof console, nullptr, nullptr);
    STARTUPINFOEXW startup = {};
    startup.StartupInfo.cb = sizeof startup;
    startup.lpAttributeList = list;
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" " + arguments;
    PROCESS_INFORMATION process = {};
    DWORD exitCode = kNoExit;
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, EXTENDED_STARTUPINFO_PRESENT, nullptr,
                       nullptr, &startup.StartupInfo, &process))
        exitCode = WaitAndClose(process, 120000);
    DeleteProcThreadAttributeList(list);
    ClosePseudoConsole(console);
    CloseHandle(outputWrite);
    CloseHandle(inputRead);
    drain.join();
    CloseHandle(outputRead);
    CloseHandle(inputWrite);
    return exitCode;
}

class ConsoleTextTest : public testing::Test {
protected:
    void TearDown() override { std::filesystem::remove(m_findings); }
    const std::filesystem::path m_findings = std::filesystem::temp_directory_path() / "varkon_console_findings";
};

// The characters shown on a console with a code page that has no Cyrillic are the ones written, from the platform's
// call and from the command's table and error lines.
TEST_F(ConsoleTextTest, ShowsTheCharactersWhateverTheCodePage) {
    std::filesystem::remove(m_findings);
    const DWORD exitCode = RunOnPseudoConsole(std::wstring(kScenarioOption.begin(), kScenarioOption.end()) + L" \"" +
                                              m_findings.wstring() + L"\" " + std::to_wstring(ClosedPort()));
    std::ifstream file(m_findings, std::ios::binary);
    const std::string found((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(exitCode, kAllHeld) << found;
    EXPECT_EQ(found, "");
}

// A stream the text goes to as bytes, and how to read back what came out of it.
struct ByteSink {
    const char* name;
    std::FILE* (*open)(const std::filesystem::path& scratch, int& readEnd);
    bool readable; // what went in can be read back
    friend void PrintTo(const ByteSink& sink, std::ostream* out) { *out << sink.name; }
};

std::FILE* OpenFile(const std::filesystem::path& scratch, int&) {
    return _wfopen(scratch.c_str(), L"wb");
}

std::FILE* OpenPipe(const std::filesystem::path&, int& readEnd) {
    int ends[2];
    if (_pipe(ends, 1 << 16, _O_BINARY) != 0) return nullptr;
    readEnd = ends[0];
    return _fdopen(ends[1], "wb");
}

std::FILE* OpenNullDevice(const std::filesystem::path&, int&) {
    return std::fopen("NUL", "wb");
}

class ByteStreamTest : public testing::TestWithParam<ByteSink> {
protected:
    void TearDown() override { std::filesystem::remove(m_scratch); }
    const std::filesystem::path m_scratch =
        std::filesystem::temp_directory_path() / ("varkon_console_text_" + std::string(GetParam().name));
};

// A file, a pipe or the null device is no console (the C library's own test takes the null device for one), and
// gets the UTF-8 bytes with LF line ends, unchanged.
TEST_P(ByteStreamTest, GetsTheBytesUnchanged) {
    int readEnd = -1;
    std::FILE* stream = GetParam().open(m_scratch, readEnd);
    ASSERT_NE(stream, nullptr);
    EXPECT_FALSE(varkon::platform::IsTerminal(stream));
    EXPECT_TRUE(varkon::platform::WriteText(stream, kText));
    ASSERT_EQ(std::fclose(stream), 0);
    if (!GetParam().readable) return;

    std::string bytes;
    char buffer[256];
    if (readEnd >= 0) {
        for (int count; (count = _read(readEnd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, count);
        _close(readEnd);
    } else {
        std::FILE* file = _wfopen(m_scratch.c_str(), L"rb");
        ASSERT_NE(file, nullptr);
        for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, count);
        std::fclose(file);
    }
    EXPECT_EQ(bytes, "\xD0\x9F\xD0\xBE\xD0\xB4\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xB5 "
                     "\xD0\xBA \xD1\x81\xD0\xB5\xD1\x80\xD0\xB2\xD0\xB5\xD1\x80\xD1\x83...\n"
                     "varkon-players: \xD0\x9E\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0: \xD1\x91\n");
}

INSTANTIATE_TEST_SUITE_P(Streams, ByteStreamTest,
                         testing::Values(ByteSink{"File", OpenFile, true}, ByteSink{"Pipe", OpenPipe, true},
                                         ByteSink{"NullDevice", OpenNullDevice, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// The console scenario runs in a process of this program's own, started by the test on a pseudo console.
int main(int argc, char** argv) {
    if (argc == 4 && argv[1] == kScenarioOption) ConsoleScenario(argv[2], argv[3]);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// SPDX-License-Identifier: MIT
// What Windows reads out of the two program files without running them: the version resource
// (Explorer's properties, the uninstall entry), the icon at each size the shell asks for, and the
// libraries the window is loaded with.
#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A build path as Windows names it: Wine's drive Z: is the file system's root.
std::wstring WindowsPath(std::string_view path) {
    std::wstring wide(path.begin(), path.end());
    for (wchar_t& c : wide)
        if (c == L'/') c = L'\\';
    return wide.starts_with(L'\\') ? L"Z:" + wide : wide;
}

struct ProgramCase {
    const char* name;
    const char* path;
    const wchar_t* originalFilename;
    const wchar_t* description;
};

void PrintTo(const ProgramCase& c, std::ostream* os) {
    *os << c.name;
}

const ProgramCase kPrograms[] = {
    {"Window", VARKON_STATUS_EXE, L"varkon-status.exe",
     L"Varkon status \u2014 \u043a\u0442\u043e \u0438\u0433\u0440\u0430\u0435\u0442 \u043d\u0430 "
     L"\u0441\u0435\u0440\u0432\u0435\u0440\u0435"},
    {"Command", VARKON_PLAYERS_EXE, L"varkon-players.exe",
     L"Varkon status \u2014 \u0441\u043f\u0438\u0441\u043e\u043a \u0438\u0433\u0440\u043e\u043a\u043e\u0432 "
     L"\u0434\u043b\u044f \u0441\u0446\u0435\u043d\u0430\u0440\u0438\u0435\u0432"},
};

class ProgramResourcesTest : public testing::TestWithParam<ProgramCase> {
protected:
    void SetUp() override {
        path = WindowsPath(GetParam().path);
        const DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
        ASSERT_GT(size, 0U) << "no version resource";
        info.resize(size);
        ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
    }

    // A string of the Russian, Unicode block, as the shell reads it; "" when missing.
    std::wstring value(const wchar_t* name) {
        const std::wstring key = std::wstring(L"\\StringFileInfo\\041904B0\\") + name;
        wchar_t* text = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&text), &length) || length == 0)
            return {};
        return std::wstring(text, length - 1);
    }

    std::wstring path;
    std::vector<unsigned char> info;
};

// Every value from project(VERSION) and LICENSE, and the fixed version numbers the installer compares.
TEST_P(ProgramResourcesTest, CarriesTheVersionResource) {
    const std::string narrow = VARKON_VERSION;
    const std::wstring version(narrow.begin(), narrow.end());
    EXPECT_EQ(value(L"FileVersion"), version);
    EXPECT_EQ(value(L"ProductVersion"), version);
    EXPECT_EQ(value(L"ProductName"), L"Varkon status");
    EXPECT_EQ(value(L"OriginalFilename"), GetParam().originalFilename);
    EXPECT_EQ(value(L"FileDescription"), GetParam().description);
    EXPECT_EQ(value(L"CompanyName"), L"Varkon status developers");
    EXPECT_EQ(value(L"LegalCopyright"), L"Copyright \u00a9 2026 Varkon status developers");

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDU);
    EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), VARKON_VERSION_MAJOR);
    EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), VARKON_VERSION_MINOR);
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

// The shell finds one icon in the file, drawn at 16, 24, 32, 48 and 256 pixels.
TEST_P(ProgramResourcesTest, CarriesTheIconAtEverySize) {
    EXPECT_EQ(ExtractIconExW(path.c_str(), -1, nullptr, nullptr, 0), 1U);
    const HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    const HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(1), RT_GROUP_ICON);
    ASSERT_NE(group, nullptr);
    auto* directory = static_cast<BYTE*>(LockResource(LoadResource(module, group)));
    ASSERT_NE(directory, nullptr);
    for (const int size : {16, 24, 32, 48, 256}) {
        // The entry the system picks for the size, and the size that entry has.
        const int id = LookupIconIdFromDirectoryEx(directory, TRUE, size, size, LR_DEFAULTCOLOR);
        ASSERT_GT(id, 0) << size;
        const HRSRC image = FindResourceW(module, MAKEINTRESOURCEW(id), RT_ICON);
        ASSERT_NE(image, nullptr) << size;
        const HICON icon =
            CreateIconFromResourceEx(static_cast<BYTE*>(LockResource(LoadResource(module, image))),
                                     SizeofResource(module, image), TRUE, 0x00030000, 0, 0, LR_DEFAULTCOLOR);
        ASSERT_NE(icon, nullptr) << size;
        ICONINFO parts = {};
        ASSERT_TRUE(GetIconInfo(icon, &parts));
        BITMAP colour = {};
        GetObjectW(parts.hbmColor, sizeof colour, &colour);
        EXPECT_EQ(colour.bmWidth, size);
        EXPECT_EQ(colour.bmHeight, size);
        DeleteObject(parts.hbmColor);
        DeleteObject(parts.hbmMask);
        DestroyIcon(icon);
    }
    FreeLibrary(module);
}

// The libraries the system loads with a program before it runs: the names in its import directory, lower case.
std::vector<std::string> LoadedWith(const std::wstring& path) {
    std::vector<std::string> names;
    const HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr) return names;
    // A file mapped as a resource is marked in the handle's low bits; its sections lie at their addresses.
    const auto* base = reinterpret_cast<const BYTE*>(reinterpret_cast<ULONG_PTR>(module) & ~ULONG_PTR{3});
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* library = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         imports.VirtualAddress != 0 && library->Name != 0; ++library) {
        std::string name(reinterpret_cast<const char*>(base + library->Name));
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        names.push_back(name);
    }
    FreeLibrary(module);
    return names;
}

// The window is loaded with what its first paint needs; COM, accessibility, the shell and Windows Sockets are
// loaded when the program first calls them.
TEST(WindowProgramLibraries, LeavesTheLibrariesOfLaterWorkToTheirFirstCall) {
    const std::vector<std::string> loaded = LoadedWith(WindowsPath(VARKON_STATUS_EXE));
    ASSERT_NE(std::find(loaded.begin(), loaded.end(), "user32.dll"), loaded.end()) << "no import directory read";
    for (const char* later : {"ole32.dll", "oleacc.dll", "oleaut32.dll", "shell32.dll", "ws2_32.dll"})
        EXPECT_EQ(std::find(loaded.begin(), loaded.end(), later), loaded.end())
            << later << " is loaded with the window";
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramResourcesTest, testing::ValuesIn(kPrograms),
                         [](const testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.name); });

} // namespace

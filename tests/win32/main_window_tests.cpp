// SPDX-License-Identifier: MIT
// The Win32 window's own handling of the system's messages, run under Wine: what Windows does
// not do for the window (the focus on activation, F5 as a system key), what it sends to it
// (destruction, colour changes, the minimum size, custom draw), what the list view asks of it
// (type-ahead, caption edits) and what a keystroke draws, checked on the real window and its
// controls.
#include "core/fetch/fetch_texts.h"
#include "loopback_listener.h"
#include "win32/main_window.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <oleacc.h>

#include <array>
#include <chrono>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using varkon::win::MainWindow;

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Dispatches this thread's messages as the program's loop does until done() or the time is up; whether done() came true.
bool PumpUntil(MainWindow& window, const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) continue;
            if (window.preTranslate(message)) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

std::wstring TextOf(HWND control) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring MenuText(HWND window, int position) {
    wchar_t text[64] = {};
    GetMenuStringW(GetMenu(window), static_cast<UINT>(position), text, static_cast<int>(std::size(text)),
                   MF_BYPOSITION);
    return text;
}

std::wstring CellText(HWND list, int row, int column) {
    wchar_t text[256] = {};
    ListView_GetItemText(list, row, column, text, static_cast<int>(std::size(text)));
    return text;
}

// A message as the loop takes it from the queue, for preTranslate.
MSG Queued(HWND target, UINT message, WPARAM wParam, LPARAM lParam = 0) {
    MSG queued = {};
    queued.hwnd = target;
    queued.message = message;
    queued.wParam = wParam;
    queued.lParam = lParam;
    return queued;
}

// Gives queued to the window as the program's loop does.
void Feed(MainWindow& window, MSG queued) {
    if (window.preTranslate(queued)) return;
    TranslateMessage(&queued);
    DispatchMessageW(&queued);
}

class MainWindowTest : public testing::Test {
protected:
    void SetUp() override {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
        InitCommonControlsEx(&controls);
        window = std::make_unique<MainWindow>(varkon::fetch::Endpoint{"127.0.0.1", listener.port()});
        ASSERT_NE(window->handle(), nullptr) << window->creationError();
        ShowWindow(window->handle(), SW_SHOW);
        SetForegroundWindow(window->handle());
        PumpUntil(
            *window, [] { return false; }, 100ms);
    }

    void showFixture(const char* file) {
        window->state().showPage(ReadFile(std::filesystem::path(VARKON_TEST_DATA_DIR) / file));
    }

    void TearDown() override {
        window.reset();
        CoUninitialize();
    }

    LoopbackListener listener;
    std::unique_ptr<MainWindow> window;
};

// -- Activation --------------------------------------------------------------------------------

struct ActivationCase {
    const char* name;
    WPARAM activation;
    bool focusReturns;
};

class ActivationTest : public MainWindowTest, public testing::WithParamInterface<ActivationCase> {};

// The window answers WM_ACTIVATE itself, so nothing else gives the focus back: the window does.
TEST_P(ActivationTest, GivesTheFocusBackToTheControlThatHadIt) {
    SetFocus(window->filterBox());
    SendMessageW(window->handle(), WM_ACTIVATE, WA_INACTIVE, 0);
    SetFocus(nullptr);
    ASSERT_EQ(GetFocus(), nullptr);
    SendMessageW(window->handle(), WM_ACTIVATE, GetParam().activation, 0);
    EXPECT_EQ(GetFocus(), GetParam().focusReturns ? window->filterBox() : nullptr);
}

INSTANTIATE_TEST_SUITE_P(Activations, ActivationTest,
                         testing::Values(ActivationCase{"ByKeyboard", WA_ACTIVE, true},
                                         ActivationCase{"ByClick", WA_CLICKACTIVE, true},
                                         ActivationCase{"WhileMinimised", MAKEWPARAM(WA_ACTIVE, 1), false}),
                         [](const testing::TestParamInfo<ActivationCase>& info) { return info.param.name; });

TEST_F(MainWindowTest, FocusGoesToTheListWhenNothingWasFocusedBefore) {
    SetFocus(nullptr);
    SendMessageW(window->handle(), WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(GetFocus(), window->listView());
}

// -- F5 ----------------------------------------------------------------------------------------

struct KeyCase {
    const char* name;
    UINT message;
    int target; // 0 the list, 1 the filter box, 2 the window itself (no control focused)
};

class RefreshKeyTest : public MainWindowTest, public testing::WithParamInterface<KeyCase> {};

// F5's release starts a fetch and the next one stops it, whether it comes as a key or a system key.
TEST_P(RefreshKeyTest, StartsAndStopsTheFetch) {
    const std::array<HWND, 3> targets = {window->listView(), window->filterBox(), window->handle()};
    const HWND target = targets[static_cast<std::size_t>(GetParam().target)];
    Feed(*window, Queued(target, GetParam().message, VK_F5));
    // The fetch runs to the connected text: the listener's backlog takes the connection.
    ASSERT_TRUE(PumpUntil(*window, [&] {
        return window->state().statusText() == varkon::fetch::ConnectedText("127.0.0.1", "127.0.0.1");
    })) << window->state().statusText();
    Feed(*window, Queued(target, GetParam().message, VK_F5));
    EXPECT_EQ(window->state().statusText(), varkon::fetch::StoppedText());
}

INSTANTIATE_TEST_SUITE_P(Keys, RefreshKeyTest,
                         testing::Values(KeyCase{"KeyUpInTheList", WM_KEYUP, 0},
                                         KeyCase{"KeyUpInTheFilterBox", WM_KEYUP, 1},
                                         KeyCase{"SystemKeyUpInTheList", WM_SYSKEYUP, 0},
                                         KeyCase{"SystemKeyUpAtTheWindow", WM_SYSKEYUP, 2}),
                         [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

TEST_F(MainWindowTest, F5PressedDownDoesNothingUntilReleased) {
    Feed(*window, Queued(window->listView(), WM_KEYDOWN, VK_F5));
    Feed(*window, Queued(window->listView(), WM_SYSKEYDOWN, VK_F5));
    PumpUntil(
        *window, [] { return false; }, 300ms);
    EXPECT_EQ(window->state().statusText(), "");
}

// -- Typing ------------------------------------------------------------------------------------

struct TypingCase {
    const char* name;
    std::vector<wchar_t> units;
    std::wstring filter;
};

class TypingTest : public MainWindowTest, public testing::WithParamInterface<TypingCase> {};

// Characters typed in the list start a filter in the filter box, which gets the focus.
TEST_P(TypingTest, StartsAFilterInTheFilterBox) {
    SetFocus(window->listView());
    for (const wchar_t unit : GetParam().units) Feed(*window, Queued(GetFocus(), WM_CHAR, unit));
    EXPECT_EQ(TextOf(window->filterBox()), GetParam().filter);
    EXPECT_EQ(GetFocus(), window->filterBox());
}

INSTANTIATE_TEST_SUITE_P(Characters, TypingTest,
                         testing::Values(TypingCase{"Latin", {L'a', L'r'}, L"ar"},
                                         TypingCase{"Cyrillic", {L'\u0436', L'\u0451'}, L"\u0436\u0451"},
                                         // U+1F600 as its two halves, which come as two WM_CHAR messages.
                                         TypingCase{"SurrogatePair", {0xD83D, 0xDE00}, L"\U0001F600"},
                                         TypingCase{"PairAfterALetter", {L'a', 0xD83D, 0xDE00}, L"a\U0001F600"}),
                         [](const testing::TestParamInfo<TypingCase>& info) { return info.param.name; });

TEST_F(MainWindowTest, AControlCharacterOutsideTheFilterBoxEmptiesTheFilter) {
    SetWindowTextW(window->filterBox(), L"ar");
    SetFocus(window->listView());
    Feed(*window, Queued(window->listView(), WM_CHAR, 0x1B));
    EXPECT_EQ(TextOf(window->filterBox()), L"");
}

// -- The list's questions ----------------------------------------------------------------------

struct TypeAheadCase {
    const char* name;
    const wchar_t* typed;
    int row;
};

class TypeAheadTest : public MainWindowTest, public testing::WithParamInterface<TypeAheadCase> {};

// The list's type-ahead, asked of the window (owner data), finds rows by the Windows-1251 lower case;
// tests/data/cyrillic_names.raw holds ЁЖИК, Мария and ЉУБА Ђ in that order.
TEST_P(TypeAheadTest, FindsTheRowByItsName) {
    showFixture("cyrillic_names.raw");
    ASSERT_EQ(window->rowCount(), 3U);
    LVFINDINFOW find = {};
    find.flags = LVFI_STRING | LVFI_PARTIAL;
    find.psz = GetParam().typed;
    EXPECT_EQ(ListView_FindItem(window->listView(), -1, &find), GetParam().row);
}

INSTANTIATE_TEST_SUITE_P(Names, TypeAheadTest,
                         testing::Values(TypeAheadCase{"SmallYo", L"\u0451", 0},
                                         TypeAheadCase{"SmallEm", L"\u043c\u0430", 1},
                                         TypeAheadCase{"SmallLje", L"\u0459", 2},
                                         TypeAheadCase{"NoSuchName", L"z", -1}),
                         [](const testing::TestParamInfo<TypeAheadCase>& info) { return info.param.name; });

// A caption edited in place by the list's own editor is shown in the list; Escape leaves it as it was.
TEST_F(MainWindowTest, ACaptionEditedInTheListIsShown) {
    showFixture("cyrillic_names.raw");
    SetFocus(window->listView());
    HWND editor = ListView_EditLabel(window->listView(), 1);
    ASSERT_NE(editor, nullptr);
    SetWindowTextW(editor, L"\u041d\u0438\u043d\u0430");
    SendMessageW(editor, WM_KEYDOWN, VK_RETURN, 0);
    PumpUntil(
        *window, [&] { return ListView_GetEditControl(window->listView()) == nullptr; }, 2s);
    EXPECT_EQ(CellText(window->listView(), 1, 0), L"\u041d\u0438\u043d\u0430");

    editor = ListView_EditLabel(window->listView(), 2);
    ASSERT_NE(editor, nullptr);
    SetWindowTextW(editor, L"x");
    SendMessageW(editor, WM_KEYDOWN, VK_ESCAPE, 0);
    PumpUntil(
        *window, [&] { return ListView_GetEditControl(window->listView()) == nullptr; }, 2s);
    EXPECT_EQ(CellText(window->listView(), 2, 0), L"\u0409\u0423\u0411\u0410 \u0402");
}

// -- Destruction -------------------------------------------------------------------------------

// A window destroyed by the system (its close button, Alt+F4) leaves the object without a handle, ends the loop,
// and the object's end destroys nothing twice.
TEST_F(MainWindowTest, DestroyedWindowForgetsItsHandleAndEndsTheLoop) {
    const HWND handle = window->handle();
    Feed(*window, Queued(window->listView(), WM_KEYUP, VK_F5));
    DestroyWindow(handle);
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(window->handle(), nullptr);
    MSG quit;
    EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    const std::string status = window->state().statusText();
    PumpUntil(
        *window, [] { return false; }, 300ms);
    EXPECT_EQ(window->state().statusText(), status);
    window.reset();
}

// -- Size and columns --------------------------------------------------------------------------

int ColumnsWidth(HWND list) {
    int width = 0;
    for (int column = 0; column < 5; ++column) width += ListView_GetColumnWidth(list, column);
    return width;
}

struct WidthCase {
    const char* name;
    int width; // 0: the stored size
};

class ColumnsTest : public MainWindowTest, public testing::WithParamInterface<WidthCase> {};

// With the 300 players of the sample page the list shows its vertical scroll bar and no horizontal one.
TEST_P(ColumnsTest, ShareTheWidthBesideTheVerticalScrollBar) {
    if (GetParam().width > 0) {
        RECT frame;
        GetWindowRect(window->handle(), &frame);
        SetWindowPos(window->handle(), nullptr, 0, 0, GetParam().width, frame.bottom - frame.top,
                     SWP_NOMOVE | SWP_NOZORDER);
    }
    window->state().showPage(ReadFile(std::filesystem::path(VARKON_SAMPLE_DATA_DIR) / "sample-status.raw"));
    ASSERT_EQ(window->rowCount(), 300U);
    PumpUntil(
        *window, [] { return false; }, 100ms);
    const auto style = GetWindowLongPtrW(window->listView(), GWL_STYLE);
    EXPECT_NE(style & WS_VSCROLL, 0);
    EXPECT_EQ(style & WS_HSCROLL, 0);
    RECT client;
    GetClientRect(window->listView(), &client);
    EXPECT_EQ(ColumnsWidth(window->listView()), client.right);
}

INSTANTIATE_TEST_SUITE_P(Widths, ColumnsTest,
                         testing::Values(WidthCase{"StoredSize", 0}, WidthCase{"Wider", 977}, WidthCase{"Narrow", 401}),
                         [](const testing::TestParamInfo<WidthCase>& info) { return info.param.name; });

// Made as small as asked, the window keeps the menu on one line, the whole filter box and three rows.
TEST_F(MainWindowTest, ShrinksNoFurtherThanItsContentsFit) {
    window->state().showPage(ReadFile(std::filesystem::path(VARKON_SAMPLE_DATA_DIR) / "sample-status.raw"));
    SetWindowPos(window->handle(), nullptr, 0, 0, 60, 40, SWP_NOMOVE | SWP_NOZORDER);
    PumpUntil(
        *window, [] { return false; }, 100ms);
    EXPECT_GE(ListView_GetCountPerPage(window->listView()), 3);
    MENUBARINFO bar = {};
    bar.cbSize = sizeof bar;
    ASSERT_TRUE(GetMenuBarInfo(window->handle(), OBJID_MENU, 0, &bar));
    EXPECT_LE(bar.rcBar.bottom - bar.rcBar.top, GetSystemMetrics(SM_CYMENU) + 1);
    RECT client;
    RECT edit;
    GetClientRect(window->handle(), &client);
    GetClientRect(window->filterBox(), &edit);
    EXPECT_GT(edit.bottom, 0);
    EXPECT_GE(client.right, edit.right);
    EXPECT_LE(ColumnsWidth(window->listView()), client.right);
}

// -- Colours -----------------------------------------------------------------------------------

// What the window's custom draw answers for one cell.
NMLVCUSTOMDRAW DrawCell(MainWindow& window, int row, int column) {
    NMLVCUSTOMDRAW draw = {};
    draw.nmcd.hdr.hwndFrom = window.listView();
    draw.nmcd.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(window.listView()));
    draw.nmcd.hdr.code = NM_CUSTOMDRAW;
    draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
    draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(row);
    draw.iSubItem = column;
    SendMessageW(window.handle(), WM_NOTIFY, draw.nmcd.hdr.idFrom, reinterpret_cast<LPARAM>(&draw));
    return draw;
}

struct HighlightCase {
    const char* name;
    int row;
    int column;
    bool listFocused;
    bool highlighted;
};

class HighlightTest : public MainWindowTest, public testing::WithParamInterface<HighlightCase> {};

// Row 1 is selected: its first cell shows the system's highlight while the list has the focus, and every
// other cell keeps its row's shade (row 1 is an odd row, light grey under the default colours).
TEST_P(HighlightTest, TheSelectedRowKeepsItsHighlight) {
    showFixture("cyrillic_names.raw");
    ListView_SetItemState(window->listView(), 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SetFocus(GetParam().listFocused ? window->listView() : window->filterBox());
    const NMLVCUSTOMDRAW draw = DrawCell(*window, GetParam().row, GetParam().column);
    if (GetParam().highlighted) {
        EXPECT_EQ(draw.clrTextBk, GetSysColor(COLOR_HIGHLIGHT));
        EXPECT_EQ(draw.clrText, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
        EXPECT_EQ(draw.clrTextBk, GetParam().row % 2 == 1 ? RGB(249, 249, 249) : RGB(255, 255, 255));
        EXPECT_EQ(draw.clrText, GetSysColor(COLOR_WINDOWTEXT));
    }
}

INSTANTIATE_TEST_SUITE_P(Cells, HighlightTest,
                         testing::Values(HighlightCase{"SelectedFirstCell", 1, 0, true, true},
                                         HighlightCase{"SelectedOtherCell", 1, 3, true, false},
                                         HighlightCase{"SelectedWithoutFocus", 1, 0, false, false},
                                         HighlightCase{"UnselectedEvenRow", 2, 0, true, false},
                                         HighlightCase{"UnselectedOddRowAfterIt", 1, 4, true, false}),
                         [](const testing::TestParamInfo<HighlightCase>& info) { return info.param.name; });

// A colour change while the program runs (a dark or high-contrast theme switched on) is taken at once.
TEST_F(MainWindowTest, TakesTheRowColoursAgainWhenTheSystemsChange) {
    showFixture("cyrillic_names.raw");
    const std::array<int, 2> elements = {COLOR_WINDOW, COLOR_WINDOWTEXT};
    const std::array<COLORREF, 2> before = {GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT)};
    const std::array<COLORREF, 2> dark = {RGB(0, 0, 0), RGB(255, 255, 255)};
    ASSERT_TRUE(SetSysColors(2, elements.data(), dark.data()));
    SendMessageW(window->handle(), WM_SYSCOLORCHANGE, 0, 0);
    const NMLVCUSTOMDRAW even = DrawCell(*window, 0, 1);
    const NMLVCUSTOMDRAW odd = DrawCell(*window, 1, 1);
    SetSysColors(2, elements.data(), before.data());
    SendMessageW(window->handle(), WM_SYSCOLORCHANGE, 0, 0);
    EXPECT_EQ(even.clrTextBk, RGB(0, 0, 0));
    EXPECT_NE(odd.clrTextBk, RGB(0, 0, 0));
    EXPECT_NE(odd.clrTextBk, RGB(249, 249, 249));
    EXPECT_EQ(even.clrText, RGB(255, 255, 255));
    EXPECT_EQ(DrawCell(*window, 1, 1).clrTextBk, RGB(249, 249, 249));
}

// -- Accessibility -----------------------------------------------------------------------------

struct AccessibleCase {
    const char* name;
    int control; // 0 the filter box, 1 the list, 2 the status bar
    const wchar_t* accessibleName;
};

class AccessibleNameTest : public MainWindowTest, public testing::WithParamInterface<AccessibleCase> {};

// A screen reader asks the control's client object, as Microsoft Active Accessibility hands it out, and hears the
// Russian name the Qt window gives the same control; the rest is still the system's own object.
TEST_P(AccessibleNameTest, NamesTheControlInRussian) {
    const std::array<HWND, 3> controls = {window->filterBox(), window->listView(),
                                          FindWindowExW(window->handle(), nullptr, STATUSCLASSNAMEW, nullptr)};
    const HWND control = controls[static_cast<std::size_t>(GetParam().control)];
    IAccessible* object = nullptr;
    ASSERT_EQ(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                         reinterpret_cast<void**>(&object)),
              S_OK);
    VARIANT self = {};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    EXPECT_EQ(object->get_accName(self, &name), S_OK);
    EXPECT_EQ(std::wstring(name != nullptr ? name : L""), GetParam().accessibleName);
    SysFreeString(name);
    BSTR description = nullptr;
    EXPECT_EQ(object->get_accDescription(self, &description), S_OK);
    EXPECT_GT(SysStringLen(description), 10U);
    SysFreeString(description);
    // Everything else is the system's standard object's: its role, for one.
    IAccessible* standard = nullptr;
    ASSERT_EQ(CreateStdAccessibleObject(control, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&standard)),
              S_OK);
    VARIANT role = {};
    VARIANT standardRole = {};
    EXPECT_EQ(object->get_accRole(self, &role), S_OK);
    EXPECT_EQ(standard->get_accRole(self, &standardRole), S_OK);
    EXPECT_EQ(role.vt, VT_I4);
    EXPECT_EQ(role.lVal, standardRole.lVal);
    standard->Release();
    object->Release();
}

INSTANTIATE_TEST_SUITE_P(
    Controls, AccessibleNameTest,
    testing::Values(
        AccessibleCase{"FilterBox", 0,
                       L"\u0424\u0438\u043b\u044c\u0442\u0440 \u0438\u0433\u0440\u043e\u043a\u043e\u0432 "
                       L"\u043f\u043e \u0438\u043c\u0435\u043d\u0438"},
        AccessibleCase{"List", 1, L"\u0421\u043f\u0438\u0441\u043e\u043a \u0438\u0433\u0440\u043e\u043a\u043e\u0432"},
        AccessibleCase{"StatusBar", 2,
                       L"\u0421\u0442\u0440\u043e\u043a\u0430 \u0441\u043e\u0441\u0442\u043e\u044f\u043d\u0438\u044f"}),
    [](const testing::TestParamInfo<AccessibleCase>& info) { return info.param.name; });

// -- What a keystroke draws --------------------------------------------------------------------

// The paint messages the window and its controls receive while this lives, counted through a subclass of each;
// for the window's frame, the box of each region it was asked to draw (screen coordinates).
class PaintLog {
public:
    enum Painted : std::size_t { Window, FilterBox, List, StatusBar, kPainted };

    explicit PaintLog(const MainWindow& window)
        : m_windows{window.handle(), window.filterBox(), window.listView(),
                    FindWindowExW(window.handle(), nullptr, STATUSCLASSNAMEW, nullptr)} {
        for (std::size_t index = 0; index < kPainted; ++index)
            SetWindowSubclass(m_windows[index], Log, index, reinterpret_cast<DWORD_PTR>(this));
    }
    ~PaintLog() {
        for (std::size_t index = 0; index < kPainted; ++index) RemoveWindowSubclass(m_windows[index], Log, index);
    }
    PaintLog(const PaintLog&) = delete;
    PaintLog& operator=(const PaintLog&) = delete;

    std::array<int, kPainted> paints{};
    std::vector<RECT> frames;

private:
    static LRESULT CALLBACK Log(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR index,
                                DWORD_PTR data) {
        auto& log = *reinterpret_cast<PaintLog*>(data);
        if (message == WM_PAINT) ++log.paints[index];
        if (message == WM_NCPAINT && index == Window) {
            RECT box = {};
            // 1 is the whole window.
            if (wParam == 1 || GetRgnBox(reinterpret_cast<HRGN>(wParam), &box) == ERROR) GetWindowRect(window, &box);
            log.frames.push_back(box);
        }
        return DefSubclassProc(window, message, wParam, lParam);
    }

    std::array<HWND, kPainted> m_windows;
};

struct KeystrokeCase {
    const char* name;
    bool samplePage; // the sample server's 300 players, or tests/data/cyrillic_names.raw (ЁЖИК, Мария, ЉУБА Ђ)
    const wchar_t* filter;
    wchar_t key;
    const wchar_t* count;
    bool countChanges;
};

class KeystrokeTest : public MainWindowTest, public testing::WithParamInterface<KeystrokeCase> {};

// A keystroke in the filter box draws the filter box once and the list once. Of the menu bar it draws only the
// count item and the items after it, and only when the count changed, with the items after it moved by as much
// as the count item's width changed; the status bar is not drawn.
TEST_P(KeystrokeTest, DrawsOnlyWhatItChanges) {
    if (GetParam().samplePage)
        window->state().showPage(ReadFile(std::filesystem::path(VARKON_SAMPLE_DATA_DIR) / "sample-status.raw"));
    else
        showFixture("cyrillic_names.raw");
    SetWindowTextW(window->filterBox(), GetParam().filter);
    SetFocus(window->filterBox());
    // The key goes where the caret is: at the end of the filter.
    const auto end = static_cast<LPARAM>(std::wcslen(GetParam().filter));
    SendMessageW(window->filterBox(), EM_SETSEL, static_cast<WPARAM>(end), end);
    PumpUntil(
        *window, [] { return false; }, 300ms);
    const HWND handle = window->handle();
    MENUBARINFO bar = {};
    bar.cbSize = sizeof bar;
    ASSERT_TRUE(GetMenuBarInfo(handle, OBJID_MENU, 0, &bar));
    RECT count = {};
    RECT next = {};
    ASSERT_TRUE(GetMenuItemRect(handle, GetMenu(handle), 2, &count));
    ASSERT_TRUE(GetMenuItemRect(handle, GetMenu(handle), 3, &next));
    const std::wstring countBefore = MenuText(handle, 2);

    PaintLog log(*window);
    Feed(*window, Queued(window->filterBox(), WM_CHAR, GetParam().key));
    PumpUntil(
        *window, [] { return false; }, 300ms);

    EXPECT_EQ(MenuText(handle, 2), GetParam().count);
    EXPECT_EQ(countBefore != GetParam().count, GetParam().countChanges) << "the case's page and filter";
    EXPECT_EQ(log.paints[PaintLog::FilterBox], 1);
    EXPECT_EQ(log.paints[PaintLog::List], 1);
    EXPECT_EQ(log.paints[PaintLog::StatusBar], 0);
    EXPECT_EQ(log.frames.empty(), !GetParam().countChanges) << log.frames.size() << " frame paints";
    for (const RECT& frame : log.frames) {
        EXPECT_GE(frame.left, count.left);
        EXPECT_GE(frame.top, bar.rcBar.top);
        EXPECT_LE(frame.right, bar.rcBar.right);
        EXPECT_LE(frame.bottom, bar.rcBar.bottom);
    }
    RECT countAfter = {};
    RECT nextAfter = {};
    ASSERT_TRUE(GetMenuItemRect(handle, GetMenu(handle), 2, &countAfter));
    ASSERT_TRUE(GetMenuItemRect(handle, GetMenu(handle), 3, &nextAfter));
    EXPECT_EQ(nextAfter.left - next.left, (countAfter.right - countAfter.left) - (count.right - count.left));
    // "11" to "300" is wider: the items after the count moved.
    if (GetParam().samplePage) {
        EXPECT_GT(nextAfter.left, next.left);
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, KeystrokeTest,
                         testing::Values(KeystrokeCase{"CountChanges", false, L"", L'\u0430', L"2", true},
                                         KeystrokeCase{"CountStays", false, L"\u043c", L'\u0430', L"1", false},
                                         KeystrokeCase{"CountWidens", true, L"q", L'\b', L"300", true}),
                         [](const testing::TestParamInfo<KeystrokeCase>& info) { return info.param.name; });

// -- Screen readers ----------------------------------------------------------------------------

// What a screen reader is told, as a WinEvent hook of its own hears it.
struct HeardEvent {
    DWORD event;
    HWND window;
    LONG object;
    LONG child;
};
std::vector<HeardEvent>* g_heard = nullptr;

void CALLBACK Hear(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
    if (g_heard != nullptr) g_heard->push_back({event, window, object, child});
}

TEST_F(MainWindowTest, ARowChangeAndTheNewCountAreTold) {
    std::vector<HeardEvent> heard;
    g_heard = &heard;
    const HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_REORDER, EVENT_OBJECT_NAMECHANGE, nullptr, Hear,
                                               GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);
    showFixture("worked_example.raw");
    const auto told = [&heard](DWORD event, HWND window, LONG object, LONG child) {
        for (const HeardEvent& one : heard)
            if (one.event == event && one.window == window && one.object == object && one.child == child) return true;
        return false;
    };
    EXPECT_TRUE(PumpUntil(
        *window,
        [&] {
            return told(EVENT_OBJECT_REORDER, window->listView(), OBJID_CLIENT, CHILDID_SELF) &&
                   told(EVENT_OBJECT_NAMECHANGE, window->handle(), OBJID_MENU, 3);
        },
        3s))
        << heard.size() << " events heard";
    heard.clear();
    window->state().sortBy(1);
    EXPECT_TRUE(PumpUntil(
        *window, [&] { return told(EVENT_OBJECT_REORDER, window->listView(), OBJID_CLIENT, CHILDID_SELF); }, 3s));
    UnhookWinEvent(hook);
    g_heard = nullptr;
}

} // namespace

// SPDX-License-Identifier: MIT
#include "core/errorbox/error_box_rules.h"
#include "core/fetch/fetch_machine.h"
#include "core/window/window_state.h"
#include "qt/errorbox/error_box.h"
#include "qt/fetch/client_socket.h"
#include "test_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace varkon::errorbox {
namespace {

// Covers the error box from its text rules up to the real dialog. ErrorBoxText and ErrorBoxCaption
// are checked as plain functions over tables of cases. ErrorBox is then run with a presenter that
// records what would be shown, first with direct calls and then at the end of a real fetch, where
// the socket's failure travels through FetchMachine and WindowState to the box. The last test sets
// no presenter and lets a timer inspect and dismiss the message box. The program has its own main
// because widgets need a QApplication.
struct TextCase {
    const char* name;
    std::string message;
    std::string expected;
    friend void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }
};

class ErrorBoxTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ErrorBoxTextTest, AppendsAPeriodAfterBytesThatSortAfterIt) {
    EXPECT_EQ(ErrorBoxText(GetParam().message), GetParam().expected);
}

// A period is added only when the last byte is greater than '.', which is 0x2E. The slash (0x2F),
// digits and letters get one; the hyphen (0x2D), comma, quote, exclamation mark and blank don't,
// nor does a period itself. Bytes from 0x80 up must compare as unsigned, or the Cyrillic and Greek
// endings would sort below the period and get none. An empty message stays empty.
INSTANTIATE_TEST_SUITE_P(
    Texts, ErrorBoxTextTest,
    ::testing::Values(TextCase{"Digit", "Asynchronous socket error 10061", "Asynchronous socket error 10061."},
                      TextCase{"Quote", "on API 'recv'", "on API 'recv'"},
                      TextCase{"Letter", "Host not found", "Host not found."},
                      TextCase{"AlreadyPeriod", "Done.", "Done."}, TextCase{"Slash", "a/", "a/."},
                      TextCase{"Hyphen", "a-", "a-"}, TextCase{"Comma", "a,", "a,"},
                      TextCase{"Exclamation", "a!", "a!"}, TextCase{"Blank", "a ", "a "}, TextCase{"Empty", "", ""},
                      TextCase{"CyrillicLastLetter", "Все", "Все."}, TextCase{"GreekLastLetter", "Σφάλμα", "Σφάλμα."},
                      TextCase{"HighByte", "a\x80", "a\x80."}),
    [](const auto& info) { return std::string(info.param.name); });

struct CaptionCase {
    const char* name;
    std::string path;
    std::string expected;
    friend void PrintTo(const CaptionCase& c, std::ostream* out) { *out << c.name; }
};

class ErrorBoxCaptionTest : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(ErrorBoxCaptionTest, NameWithoutDirectoryCutAtTheFirstPeriodLowerCasedAfterTheFirst) {
    EXPECT_EQ(ErrorBoxCaption(GetParam().path), GetParam().expected);
}

// The directory goes first, so the period in "/build.d/Prog" cuts nothing, while "/x/.hidden"
// leaves an empty caption. "VARKON.STATUS.EXE" is cut to "VARKON" and becomes "Varkon".
// Lower-casing covers Latin and Cyrillic letters but leaves Greek ones as they are, and it counts
// characters, not bytes: a two-byte first letter is kept whole.
INSTANTIATE_TEST_SUITE_P(Captions, ErrorBoxCaptionTest,
                         ::testing::Values(CaptionCase{"Installed", "/usr/bin/varkon-status", "varkon-status"},
                                           CaptionCase{"FirstKeptAsIs", "/opt/Varkon-Status.exe", "Varkon-status"},
                                           CaptionCase{"CutAtFirstPeriod", "VARKON.STATUS.EXE", "Varkon"},
                                           CaptionCase{"PeriodInDirectory", "/build.d/Prog", "Prog"},
                                           CaptionCase{"Bare", "ABC", "Abc"}, CaptionCase{"Empty", "", ""},
                                           CaptionCase{"LeadingPeriod", "/x/.hidden", ""},
                                           CaptionCase{"Cyrillic", "/x/ПРОГРАММА.exe", "Программа"},
                                           CaptionCase{"CyrillicFirstKept", "/x/ЁЖИК", "Ёжик"},
                                           CaptionCase{"GreekStays", "/x/ΠΡΟΓΡΑΜΜΑ", "ΠΡΟΓΡΑΜΜΑ"},
                                           CaptionCase{"LatinAfterGreek", "/x/ΩMEGA", "Ωmega"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct Shown {
    std::string text;
    std::string caption;
};

TEST(ErrorBox, PresenterGetsTheRuleAppliedTextAndTheProgramCaption) {
    ErrorBox box;
    std::vector<Shown> shown;
    box.setPresenter([&](const std::string& text, const std::string& caption) { shown.push_back({text, caption}); });
    box.reportError("Windows socket error: Connection reset by peer (10054), on API 'recv'");
    // Ends in an exclamation mark, which sorts before the period, so the text must arrive
    // unchanged.
    box.reportError("Остановлено!");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Windows socket error: Connection reset by peer (10054), on API 'recv'");
    EXPECT_EQ(shown[1].text, "Остановлено!");
    EXPECT_EQ(shown[0].caption, "error_box_tests");
    EXPECT_EQ(ErrorBox::applicationCaption(), "error_box_tests");
}

// The window's fetch reports through the box: a refused connection shows the component's text
// with the period of the box rule.
TEST(ErrorBox, ShowsTheFetchFailures) {
    ErrorBox box;
    std::vector<Shown> shown;
    box.setPresenter([&](const std::string& text, const std::string& caption) { shown.push_back({text, caption}); });
    window::WindowState state(box);
    fetch::ClientSocket socket;
    fetch::FetchMachine machine(fetch::Endpoint{"127.0.0.1", testsupport::RefusingPort()}, socket, state);
    // The machine drives the socket and reports to the window state; setting the sink below closes
    // the circle by bringing the socket's events back to the machine.
    socket.setEventSink(&machine);
    machine.handle(fetch::event::RefreshOrStop{});
    QElapsedTimer clock;
    clock.start();
    // Socket events arrive only while a Qt event loop runs, so each pass spins a short one of 5
    // ms. The limit of 3 seconds turns a missing report into a failed size check and not a hang.
    while (shown.empty() && clock.elapsed() < 3000) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Asynchronous socket error 10061.");
}

// Without a presenter the box is a modal critical message box with one OK button.
TEST(ErrorBox, ShowsAModalCriticalBoxWithOneOkButton) {
    ErrorBox box;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool modal = false;
    int polls = 0;
    // The modal box holds reportError until it is dismissed, so the checks have to come from a
    // timer that fires inside the box's own event loop. It must be started before reportError is
    // called.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* shownBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Misses alone are counted: after 300 polls at 10 ms, about 3 seconds, the search is given
        // up.
        if (!shownBox && ++polls < 300) return;
        poll.stop();
        if (!shownBox) {
            // Closes message boxes that are open but not the active modal widget, so reportError
            // can return and the expectations below fail on their unset values.
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* stray = qobject_cast<QMessageBox*>(widget)) stray->done(0);
            }
            return;
        }
        // Everything is read before the click, because the click ends the box.
        title = shownBox->windowTitle();
        text = shownBox->text();
        icon = shownBox->icon();
        buttons = shownBox->standardButtons();
        modal = shownBox->isModal();
        shownBox->button(QMessageBox::Ok)->click();
    });
    poll.start();
    box.reportError("Ответ сервера больше 256 МиБ");
    EXPECT_EQ(title, QStringLiteral("error_box_tests"));
    EXPECT_EQ(text, QStringLiteral("Ответ сервера больше 256 МиБ."));
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_TRUE(modal);
}

} // namespace
} // namespace varkon::errorbox

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set first. A value already in the environment wins, which lets the boxes be seen on a real
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

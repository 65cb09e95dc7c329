// SPDX-License-Identifier: MIT
// The list's rows under light and dark themes, read back from the pixels the window
// paints: a light theme keeps white and $F9F9F9, a dark one its base colour and a shade
// of it, and the text stays readable (WCAG contrast 4.5:1) on every row.
#include "window_fixture.h"

#include <QFont>
#include <QImage>
#include <QPalette>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using varkon::testsupport::WindowTest;

// WCAG 2.x relative luminance and contrast ratio, written out here rather than taken from the program.
double Luminance(const QColor& colour) {
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) + 0.0722 * linear(colour.blue());
}

double Contrast(const QColor& a, const QColor& b) {
    const double x = Luminance(a);
    const double y = Luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

QPalette DarkPalette(QColor base, QColor text) {
    QPalette palette(QColor(0x35, 0x35, 0x35));
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base, base);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::ButtonText, text);
    }
    return palette;
}

enum class Theme { Light, Dark };

struct PaletteCase {
    const char* label;
    Theme theme;
    QPalette (*palette)();  // the application's palette; null for the style's own
    const char* styleSheet; // the application's style sheet, as -stylesheet gives it
    QColor expectedBase;    // a dark theme's even rows
};

void PrintTo(const PaletteCase& c, std::ostream* out) {
    *out << c.label;
}

class ThemeTest : public WindowTest, public ::testing::WithParamInterface<PaletteCase> {
protected:
    void SetUp() override {
        m_oldPalette = QApplication::palette();
        if (GetParam().palette != nullptr) QApplication::setPalette(GetParam().palette());
        qApp->setStyleSheet(QString::fromUtf8(GetParam().styleSheet));
    }
    void TearDown() override {
        WindowTest::TearDown();
        qApp->setStyleSheet(QString());
        QApplication::setPalette(m_oldPalette);
    }

    // The background of a row: a pixel of its guild cell right of any text.
    QColor Background(const QImage& image, int row) const {
        const QRect cell = m_list->visualRect(m_list->model()->index(row, 4));
        return image.pixelColor(cell.right() - 2, cell.center().y());
    }

    // The text of a row on its background: the name cell's pixel that stands out the most.
    QColor Text(const QImage& image, int row, const QColor& background) const {
        const QRect cell = m_list->visualRect(m_list->model()->index(row, 0)).adjusted(2, 2, -2, -2);
        QColor most = background;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (Contrast(image.pixelColor(x, y), background) > Contrast(most, background))
                    most = image.pixelColor(x, y);
        return most;
    }

    QPalette m_oldPalette;
};

TEST_P(ThemeTest, RowsFollowTheThemeAndTextStaysReadable) {
    OpenWithPlayers();
    // Large glyphs, so that their strokes cover whole pixels of the text's colour.
    QFont large = m_list->font();
    large.setPixelSize(28);
    large.setBold(true);
    m_list->setFont(large);
    m_edit->setFocus(); // no selection highlight and no focus frame in the list
    QApplication::processEvents();
    const QImage image = m_list->viewport()->grab().toImage();

    const QColor even = Background(image, 0);
    const QColor odd = Background(image, 1);
    for (int row = 2; row < 4; ++row) EXPECT_EQ(Background(image, row), row % 2 ? odd : even) << row;
    if (GetParam().theme == Theme::Light) {
        EXPECT_EQ(even, QColor(0xFF, 0xFF, 0xFF));
        EXPECT_EQ(odd, QColor(0xF9, 0xF9, 0xF9));
    } else {
        EXPECT_EQ(even, GetParam().expectedBase) << "a dark theme's list keeps its base colour";
        EXPECT_LT(Luminance(even), 0.2);
        EXPECT_NE(odd, even);
        EXPECT_NEAR(Contrast(even, odd), Contrast(Qt::white, QColor(0xF9, 0xF9, 0xF9)), 0.015)
            << "odd rows as far from the base as $F9F9F9 is from white";
        // Below the last row the list shows its base colour too, not a white field.
        const QRect last = m_list->visualRect(m_list->model()->index(3, 4));
        ASSERT_LT(last.bottom() + 5, image.height());
        EXPECT_EQ(image.pixelColor(last.right() - 2, last.bottom() + 5), even);
    }
    for (int row = 0; row < 4; ++row) {
        const QColor background = Background(image, row);
        const QColor text = Text(image, row, background);
        EXPECT_GE(Contrast(text, background), 4.5)
            << "row " << row << ": text " << text.name().toStdString() << " on " << background.name().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Window, ThemeTest,
    ::testing::Values(PaletteCase{"StyleDefault", Theme::Light, nullptr, "", {}},
                      PaletteCase{"OffWhiteBase",
                                  Theme::Light,
                                  [] {
                                      QPalette palette = QApplication::style()->standardPalette();
                                      palette.setColor(QPalette::Base, QColor(0xFC, 0xFC, 0xFC));
                                      palette.setColor(QPalette::Text, QColor(0x23, 0x26, 0x29));
                                      return palette;
                                  },
                                  "",
                                  {}},
                      PaletteCase{"Dark", Theme::Dark, [] { return DarkPalette(QColor(0x24, 0x24, 0x24), Qt::white); },
                                  "", QColor(0x24, 0x24, 0x24)},
                      PaletteCase{"DarkWithFaintText", Theme::Dark,
                                  [] { return DarkPalette(QColor(0x30, 0x30, 0x30), QColor(0x70, 0x70, 0x70)); }, "",
                                  QColor(0x30, 0x30, 0x30)},
                      PaletteCase{"DarkStyleSheet", Theme::Dark, nullptr,
                                  "QWidget { background-color: #1e1e1e; color: #dcdcdc; }", QColor(0x1E, 0x1E, 0x1E)}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace

// SPDX-License-Identifier: MIT
#pragma once

#include <QMenuBar>
#include <QPointer>

namespace varkon::app {

// The window's menu bar, which the keyboard reaches without a mouse whatever the style:
// F10, or Alt pressed and released alone, moves the keyboard to the bar with its first
// item highlighted, and the same key again moves it back. On the bar Left and Right
// (and Tab) move between the enabled items, Enter or Space runs the highlighted one and
// Escape returns the keyboard to where it was; a click or a move of the focus elsewhere
// also leaves the bar.
class MainMenuBar : public QMenuBar {
    Q_OBJECT

public:
    explicit MainMenuBar(QWidget* parent = nullptr);
    ~MainMenuBar() override;

    // Whether the keyboard is on the bar.
    bool isKeyboardActive() const { return m_keyboardActive; }
    // Moves the keyboard to the bar and highlights its first enabled item; nothing when no item is enabled.
    void enterKeyboard();
    // Takes the keyboard off the bar, back to the widget that had it, and clears the highlight.
    void leaveKeyboard();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool inThisWindow(QObject* watched) const;
    void highlightNext(int direction);
    void clearHighlight();

    QPointer<QWidget> m_returnFocus;
    bool m_keyboardActive = false;
    // Alt is down and nothing else has happened since it went down.
    bool m_altAlone = false;
};

} // namespace varkon::app

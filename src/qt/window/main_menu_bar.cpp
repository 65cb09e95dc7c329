// SPDX-License-Identifier: MIT
#include "qt/window/main_menu_bar.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace varkon::app {

MainMenuBar::MainMenuBar(QWidget* parent) : QMenuBar(parent) {
    // The keys arrive at whichever widget of the window has the focus.
    qApp->installEventFilter(this);
}

MainMenuBar::~MainMenuBar() {
    qApp->removeEventFilter(this);
}

bool MainMenuBar::inThisWindow(QObject* watched) const {
    const auto* widget = qobject_cast<const QWidget*>(watched);
    return widget != nullptr && widget->window() == window();
}

bool MainMenuBar::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        if (!inThisWindow(watched)) return false;
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (key.key() == Qt::Key_Alt) {
            // The press itself carries Alt or not, depending on the platform.
            if (!key.isAutoRepeat()) m_altAlone = (key.modifiers() & ~Qt::AltModifier) == Qt::NoModifier;
            return false;
        }
        m_altAlone = false;
        if (key.key() == Qt::Key_F10 && key.modifiers() == Qt::NoModifier) {
            if (!key.isAutoRepeat()) m_keyboardActive ? leaveKeyboard() : enterKeyboard();
            return true;
        }
        return false;
    }
    case QEvent::KeyRelease: {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (key.key() != Qt::Key_Alt || !m_altAlone || !inThisWindow(watched)) return false;
        m_altAlone = false;
        m_keyboardActive ? leaveKeyboard() : enterKeyboard();
        return true;
    }
    // Alt pressed for a click, or held while the window changed, is not Alt alone.
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::WindowDeactivate: m_altAlone = false; return QMenuBar::eventFilter(watched, event);
    // The style's own Alt handling, where it has one, would answer the same keys twice.
    case QEvent::ShortcutOverride: return false;
    default: return QMenuBar::eventFilter(watched, event);
    }
}

void MainMenuBar::enterKeyboard() {
    if (m_keyboardActive) return;
    QWidget* focus = QApplication::focusWidget();
    m_returnFocus = focus != this ? focus : nullptr;
    m_keyboardActive = true;
    setFocus(Qt::MenuBarFocusReason);
    highlightNext(+1);
    if (activeAction() == nullptr) leaveKeyboard();
}

void MainMenuBar::leaveKeyboard() {
    if (!m_keyboardActive) return;
    m_keyboardActive = false;
    clearHighlight();
    if (hasFocus() && m_returnFocus) m_returnFocus->setFocus(Qt::MenuBarFocusReason);
    m_returnFocus = nullptr;
}

void MainMenuBar::highlightNext(int direction) {
    QList<QAction*> items;
    for (QAction* item : actions())
        if (item->isVisible() && item->isEnabled() && !item->isSeparator()) items.append(item);
    if (items.isEmpty()) return;
    const qsizetype current = items.indexOf(activeAction());
    const qsizetype count = items.size();
    const qsizetype next = current < 0 ? (direction > 0 ? 0 : count - 1) : (current + direction + count) % count;
    setActiveAction(items[next]);
}

void MainMenuBar::clearHighlight() {
    // setActiveAction would leave the bar in its "menu open" state, in which the highlight
    // follows the mouse and stays when it leaves; a click on no item ends that state.
    const QPointF nowhere(-1, -1);
    QMouseEvent press(QEvent::MouseButtonPress, nowhere, mapToGlobal(nowhere), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMenuBar::mousePressEvent(&press);
    QMouseEvent release(QEvent::MouseButtonRelease, nowhere, mapToGlobal(nowhere), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QMenuBar::mouseReleaseEvent(&release);
}

void MainMenuBar::keyPressEvent(QKeyEvent* event) {
    if (!m_keyboardActive) {
        QMenuBar::keyPressEvent(event);
        return;
    }
    const bool mirrored = isRightToLeft();
    switch (event->key()) {
    case Qt::Key_Left: highlightNext(mirrored ? +1 : -1); break;
    case Qt::Key_Right:
    case Qt::Key_Tab: highlightNext(mirrored ? -1 : +1); break;
    case Qt::Key_Backtab: highlightNext(mirrored ? +1 : -1); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
        // The keyboard goes back first, so that what the item opens (the exit question) returns it there.
        QAction* item = activeAction();
        leaveKeyboard();
        if (item != nullptr && item->isEnabled()) item->trigger();
        break;
    }
    case Qt::Key_Escape: leaveKeyboard(); break;
    case Qt::Key_Up:
    case Qt::Key_Down: break;
    default: QMenuBar::keyPressEvent(event); return;
    }
    event->accept();
}

void MainMenuBar::focusOutEvent(QFocusEvent* event) {
    if (m_keyboardActive) {
        m_keyboardActive = false;
        m_returnFocus = nullptr;
        clearHighlight();
    }
    QMenuBar::focusOutEvent(event);
}

void MainMenuBar::mousePressEvent(QMouseEvent* event) {
    leaveKeyboard();
    QMenuBar::mousePressEvent(event);
}

} // namespace varkon::app

// SPDX-License-Identifier: MIT
#include "qt/window/menu_bar_accessible.h"

#include "qt/window/main_menu_bar.h"

namespace varkon::app {
namespace {

// Set while Qt's own interface for a bar is made, so that the factory leaves that one to Qt.
bool g_makingQtOwn = false;

} // namespace

// The class name is compared exactly and the cast then confirms the object, so other objects get
// null and are left to the factories Qt asks next.
QAccessibleInterface* MenuBarAccessible::factory(const QString& className, QObject* object) {
    if (g_makingQtOwn || className != QLatin1String(MainMenuBar::staticMetaObject.className())) return nullptr;
    auto* bar = qobject_cast<MainMenuBar*>(object);
    if (bar == nullptr) return nullptr;
    g_makingQtOwn = true;
    // This query goes through the installed factories again and so re-enters this function. The
    // flag makes that inner call return null at once; without it the two would call each other
    // without end.
    QAccessibleInterface* qtOwn = QAccessible::queryAccessibleInterface(object);
    g_makingQtOwn = false;
    if (qtOwn == nullptr) return nullptr;
    return new MenuBarAccessible(bar, qtOwn);
}

MenuBarAccessible::MenuBarAccessible(MainMenuBar* bar, QAccessibleInterface* qtOwn) : m_bar(bar), m_qtOwn(qtOwn) {}

// Qt keeps both interfaces; this one, the bar's in Qt's eyes, takes Qt's own along. The latter may be gone
// already when the program ends, so it is only looked up, never read.
MenuBarAccessible::~MenuBarAccessible() {
    if (const QAccessible::Id id = QAccessible::uniqueId(m_qtOwn)) QAccessible::deleteAccessibleInterface(id);
}

// The guarded pointer turns null when the bar is destroyed, and it is tested first, so Qt's
// interface is not asked about a bar that is gone.
bool MenuBarAccessible::isValid() const {
    return m_bar && m_qtOwn->isValid();
}

QObject* MenuBarAccessible::object() const {
    return m_bar.data();
}

QWindow* MenuBarAccessible::window() const {
    return m_qtOwn->window();
}

QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
MenuBarAccessible::relations(QAccessible::Relation match) const {
    return m_qtOwn->relations(match);
}

QAccessibleInterface* MenuBarAccessible::focusChild() const {
    return m_qtOwn->focusChild();
}

QAccessibleInterface* MenuBarAccessible::childAt(int x, int y) const {
    return m_qtOwn->childAt(x, y);
}

QAccessibleInterface* MenuBarAccessible::parent() const {
    return m_qtOwn->parent();
}

// The items keep Qt's own interfaces, and indexOfChild asks the same object, so indexes and
// children agree.
QAccessibleInterface* MenuBarAccessible::child(int index) const {
    return m_qtOwn->child(index);
}

int MenuBarAccessible::childCount() const {
    return m_qtOwn->childCount();
}

int MenuBarAccessible::indexOfChild(const QAccessibleInterface* child) const {
    return m_qtOwn->indexOfChild(child);
}

QString MenuBarAccessible::text(QAccessible::Text kind) const {
    return m_qtOwn->text(kind);
}

void MenuBarAccessible::setText(QAccessible::Text kind, const QString& text) {
    m_qtOwn->setText(kind, text);
}

QRect MenuBarAccessible::rect() const {
    return m_qtOwn->rect();
}

QAccessible::Role MenuBarAccessible::role() const {
    return m_qtOwn->role();
}

QAccessible::State MenuBarAccessible::state() const {
    return m_qtOwn->state();
}

// The action interface is answered from this object, since Qt's would not know the added action.
// The cast is needed because the result is a bare pointer: it must point at the action base, not
// at the start of the object.
void* MenuBarAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return m_qtOwn->interface_cast(type);
}

QStringList MenuBarAccessible::actionNames() const {
    return {showMenuAction()};
}

QString MenuBarAccessible::localizedActionDescription(const QString& name) const {
    return name == showMenuAction() ? QStringLiteral("Перейти в меню") : QString();
}

// Does nothing for a name other than the one offered, or once the bar is gone.
void MenuBarAccessible::doAction(const QString& name) {
    if (name == showMenuAction() && m_bar) m_bar->enterKeyboard();
}

// The key is only announced here; nothing in this class listens for it.
QStringList MenuBarAccessible::keyBindingsForAction(const QString& name) const {
    return name == showMenuAction() ? QStringList{QStringLiteral("F10")} : QStringList{};
}

} // namespace varkon::app

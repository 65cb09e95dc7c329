// SPDX-License-Identifier: MIT
#include "qt/window/count_item_accessible.h"

#include <QAction>
#include <QMenuBar>

namespace varkon::app {

// Describes one QAction to assistive technology as a childless menu item. The text and the enabled
// state come from the action itself, while parent, visibility and position go through owner(), the
// menu bar holding it. Nothing is cached, so a changed count is in the next answer.
CountItemAccessible::CountItemAccessible(QAction* item) : QAccessibleObject(item) {}

QAccessibleInterface* CountItemAccessible::factory(const QString& /*className*/, QObject* object) {
    auto* action = qobject_cast<QAction*>(object);
    // Null lets Qt try its other factories for the object.
    if (action == nullptr || action->objectName() != QLatin1String("countItem")) return nullptr;
    return new CountItemAccessible(action);
}

QAction* CountItemAccessible::item() const {
    return static_cast<QAction*>(object());
}

QMenuBar* CountItemAccessible::owner() const {
    // The first menu bar among the action's associated objects wins; null means there is none.
    for (QObject* associated : item()->associatedObjects())
        if (auto* menuBar = qobject_cast<QMenuBar*>(associated)) return menuBar;
    return nullptr;
}

QAccessibleInterface* CountItemAccessible::parent() const {
    QMenuBar* menuBar = owner();
    return menuBar ? QAccessible::queryAccessibleInterface(menuBar) : nullptr;
}

QAccessibleInterface* CountItemAccessible::child(int /*index*/) const {
    return nullptr;
}

int CountItemAccessible::childCount() const {
    return 0;
}

int CountItemAccessible::indexOfChild(const QAccessibleInterface* /*child*/) const {
    return -1;
}

QString CountItemAccessible::text(QAccessible::Text kind) const {
    switch (kind) {
    case QAccessible::Name: return QString::fromUtf8("Игроков в списке: ") + item()->text();
    case QAccessible::Description: return QString::fromUtf8("Сколько игроков сейчас показывает список под фильтром");
    case QAccessible::Value: return item()->text();
    default: return {};
    }
}

QAccessible::Role CountItemAccessible::role() const {
    return QAccessible::MenuItem;
}

QAccessible::State CountItemAccessible::state() const {
    QAccessible::State state;
    state.disabled = !item()->isEnabled();
    const QWidget* menuBar = owner();
    // An item in no menu bar counts as invisible; testing that first guards the isVisible call.
    state.invisible = menuBar == nullptr || !menuBar->isVisible() || !item()->isVisible();
    return state;
}

QRect CountItemAccessible::rect() const {
    const QMenuBar* menuBar = owner();
    if (menuBar == nullptr) return {};
    // Moves the item from menu bar to screen coordinates: at (200, 0) in a bar whose corner is at
    // (100, 50), it is reported at (300, 50).
    return menuBar->actionGeometry(item()).translated(menuBar->mapToGlobal(QPoint(0, 0)));
}

} // namespace varkon::app

// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessibleObject>

class QAction;
class QMenuBar;

namespace varkon::app {

// What assistive technology learns about the count item of the menu bar: a disabled
// menu item whose name says what its number counts ("Игроков в списке: 40") and a
// description, in Russian; on screen it shows only the number.
class CountItemAccessible : public QAccessibleObject {
public:
    explicit CountItemAccessible(QAction* item);

    // For QAccessible::installFactory: this interface for the count item's action, null for any other object.
    static QAccessibleInterface* factory(const QString& className, QObject* object);

    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text kind) const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QRect rect() const override;

private:
    QAction* item() const;
    QMenuBar* owner() const;
};

} // namespace varkon::app

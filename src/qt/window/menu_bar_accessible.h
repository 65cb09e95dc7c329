// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QPointer>

namespace varkon::app {

class MainMenuBar;

// What assistive technology learns about the window's menu bar: all that Qt tells of a menu bar (its items, their
// names, states and places), and one action more, showing the menu, whose key is F10, as the bar answers it. Qt's
// own menu bar object offers no action to carry that key.
class MenuBarAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // For QAccessible::installFactory: this interface for a MainMenuBar, null for any other object.
    static QAccessibleInterface* factory(const QString& className, QObject* object);
    ~MenuBarAccessible() override;

    bool isValid() const override;
    QObject* object() const override;
    QWindow* window() const override;
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override;
    QAccessibleInterface* focusChild() const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text kind, const QString& text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    QString localizedActionDescription(const QString& name) const override;
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString& name) const override;

private:
    MenuBarAccessible(MainMenuBar* bar, QAccessibleInterface* qtOwn);

    QPointer<MainMenuBar> m_bar;
    // Qt's own interface for the bar, which answers everything but the action.
    QAccessibleInterface* m_qtOwn;
};

} // namespace varkon::app

// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>

class QSystemTrayIcon;

namespace varkon::app {

// Shows a notice the desktop's way: a freedesktop notification on the session bus, or a message from a tray
// icon when no notification service is there. A click on the notice is activated().
class FriendNotices : public QObject {
    Q_OBJECT

public:
    explicit FriendNotices(QObject* parent = nullptr);

    // Shows text (UTF-8) under title; false when neither the bus nor a tray could show it.
    bool show(const QString& title, const QString& text);

Q_SIGNALS:
    // The user clicked a notice this showed.
    void activated();

private Q_SLOTS:
    void actionInvoked(uint id, const QString& key);

private:
    bool showOnBus(const QString& title, const QString& text);
    bool showInTray(const QString& title, const QString& text);

    bool m_listening = false;
    uint m_lastId = 0;
    QSystemTrayIcon* m_tray = nullptr;
};

} // namespace varkon::app

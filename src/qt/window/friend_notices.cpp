// SPDX-License-Identifier: MIT
#include "qt/window/friend_notices.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QVariantMap>

namespace varkon::app {
namespace {

// Sends a notice to the desktop's notification service over the session bus and, when that fails,
// shows it as a message from a tray icon. Both ways lead to activated(): the bus way through
// actionInvoked(), the tray way through direct signal connections. The subscription to the bus and
// the tray icon are made when first needed and then kept.
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// A notice stays for ten seconds, as the desktop's own notices do.
constexpr int kShownMilliseconds = 10000;

} // namespace

FriendNotices::FriendNotices(QObject* parent) : QObject(parent) {}

bool FriendNotices::show(const QString& title, const QString& text) {
    return showOnBus(title, text) || showInTray(title, text);
}

bool FriendNotices::showOnBus(const QString& title, const QString& text) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || bus.interface() == nullptr || !bus.interface()->isServiceRegistered(kService))
        return false;
    // Subscribing twice would deliver each click twice, so success is remembered. A failed connect
    // leaves the flag false and is tried again with the next notice.
    if (!m_listening)
        m_listening = bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                                  SLOT(actionInvoked(uint, QString)));
    QDBusMessage notify = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // The "default" action is a click on the notice itself.
    notify << QStringLiteral("Varkon status") << uint(0) << QStringLiteral("varkon-status") << title << text
           << QStringList{QStringLiteral("default"), QStringLiteral("Показать")} << QVariantMap() << kShownMilliseconds;
    // The call waits up to five seconds for the reply, which carries the id that actionInvoked()
    // compares. An error or a timeout makes show() go on to the tray.
    const QDBusReply<uint> reply = bus.call(notify, QDBus::Block, 5000);
    if (!reply.isValid()) return false;
    m_lastId = reply.value();
    return true;
}

bool FriendNotices::showInTray(const QString& title, const QString& text) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return false;
    if (m_tray == nullptr) {
        m_tray = new QSystemTrayIcon(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation), this);
        connect(m_tray, &QSystemTrayIcon::messageClicked, this, &FriendNotices::activated);
        connect(m_tray, &QSystemTrayIcon::activated, this, &FriendNotices::activated);
    }
    m_tray->show();
    m_tray->showMessage(title, text, QSystemTrayIcon::Information, kShownMilliseconds);
    return true;
}

void FriendNotices::actionInvoked(uint id, const QString& key) {
    // The service's signal also tells of other programs' notices, so the id must be that of the
    // last one sent here.
    if (id == m_lastId && key == QStringLiteral("default")) emit activated();
}

} // namespace varkon::app

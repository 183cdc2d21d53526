/*
 * Answers desktop notification calls on a thread of its own and keeps a record that a test reads
 * from another. Once start has succeeded, incoming calls append to that record under _mutex, and
 * the readers take the same lock and return copies. Signals go out through _bus, the connection
 * that asks for the service name.
 */
#include "tests/gui/desktop/notification_server_stub.h"

#include <algorithm>

#include <QDBusMessage>

namespace Tulk {

NotificationServerStub::NotificationServerStub()
    : _bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                         QStringLiteral("notification-stub"))) {
  _clock.start();
  _thread.start();
  // Gives the slots the new thread's event loop, so D-Bus calls are served even while the test's
  // thread blocks.
  moveToThread(&_thread);
}

NotificationServerStub::~NotificationServerStub() {
  _bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
  _bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
  _thread.quit();
  // quit merely asks the loop to end, and destroying a QThread that still runs is fatal.
  _thread.wait();
  QDBusConnection::disconnectFromBus(QStringLiteral("notification-stub"));
}

bool NotificationServerStub::start() {
  // The object comes first, so a client that sees the name appear finds it there.
  return _bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                             QDBusConnection::ExportAllSlots) &&
         _bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

uint NotificationServerStub::Notify(QString const&, uint replaces, QString const&,
                                    QString const& summary, QString const& body,
                                    QStringList const& actions, QVariantMap const& hints, int) {
  std::lock_guard<std::mutex> lock(_mutex);
  // A nonzero replaces becomes the id and leaves the counter alone: calls with 0, 1, 0 return 1,
  // 1, 2.
  uint const id = replaces ? replaces : _nextId++;
  _notified.push_back(Notified{id, replaces, summary, body, actions,
                               hints.contains(QStringLiteral("image-data")), _clock.elapsed()});
  return id;
}

void NotificationServerStub::CloseNotification(uint id) {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _closed.push_back(id);
  }
  QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                   QStringLiteral("org.freedesktop.Notifications"),
                                                   QStringLiteral("NotificationClosed"));
  // The u suffix keeps the second argument unsigned; a plain 3 would change the signal's D-Bus
  // signature.
  signal << id << 3u;
  _bus.send(signal);
}

QStringList NotificationServerStub::GetCapabilities() {
  return QStringList{QStringLiteral("actions"), QStringLiteral("body")};
}

std::vector<NotificationServerStub::Notified> NotificationServerStub::notified() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return _notified;
}

std::vector<uint> NotificationServerStub::closed() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return _closed;
}

std::vector<uint> NotificationServerStub::open() const {
  std::lock_guard<std::mutex> lock(_mutex);
  std::vector<uint> ids;
  // A replaced notification has several records under one id, so an id is added once: records 1,
  // 2, 1 with 2 closed give {1}.
  for (Notified const& n : _notified) {
    if (std::find(ids.begin(), ids.end(), n.id) == ids.end() &&
        std::find(_closed.begin(), _closed.end(), n.id) == _closed.end()) {
      ids.push_back(n.id);
    }
  }
  return ids;
}

void NotificationServerStub::invokeAction(uint id, QString const& key) {
  QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                   QStringLiteral("org.freedesktop.Notifications"),
                                                   QStringLiteral("ActionInvoked"));
  signal << id << key;
  _bus.send(signal);
}

}  // namespace Tulk

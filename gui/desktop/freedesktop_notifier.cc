/*
 * Posts notifications over D-Bus and tracks each under two numbers: a handle chosen here and
 * returned at once, and the id the server sends back later. The entry map joins the two. While an
 * entry's id is still 0, close() and setImage() only set a flag, and the reply handler in send()
 * carries it out. Signals from the server take the opposite way, from id to handle to the owner's
 * handler.
 */
#include "gui/desktop/freedesktop_notifier.h"

#include <vector>

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QVariantMap>

namespace Tulk {
namespace {

QString const kService = QStringLiteral("org.freedesktop.Notifications");
QString const kPath = QStringLiteral("/org/freedesktop/Notifications");
QString const kInterface = QStringLiteral("org.freedesktop.Notifications");

// The "image-data" hint: (iiibiiay) of 8-bit RGBA rows.
struct ImageData {
  QImage image;
};

// Rows of RGBA8888 take four bytes a pixel and have no padding: a 64 by 64 image has a stride of
// 256 and 16384 bytes of data. The constants say that there is alpha, 8 bits a sample and 4
// channels.
QDBusArgument& operator<<(QDBusArgument& argument, ImageData const& data) {
  QImage const image = data.image.convertToFormat(QImage::Format_RGBA8888);
  argument.beginStructure();
  argument << image.width() << image.height() << static_cast<int>(image.bytesPerLine()) << true
           << 8 << 4
           << QByteArray(reinterpret_cast<char const*>(image.constBits()),
                         static_cast<int>(image.sizeInBytes()));
  argument.endStructure();
  return argument;
}

// Registering the type with QtDBus requires a reader as well; this one extracts nothing.
QDBusArgument const& operator>>(QDBusArgument const& argument, ImageData&) { return argument; }

}  // namespace
}  // namespace Tulk

// The macro has to stand at global scope, and before the first QVariant::fromValue of the type.
Q_DECLARE_METATYPE(Tulk::ImageData)

namespace Tulk {

FreedesktopNotifier::FreedesktopNotifier(QDBusConnection const& bus, QObject* parent)
    : QObject(parent), _bus(bus) {
  qDBusRegisterMetaType<ImageData>();
  // The empty service name accepts any sender. Signals may concern other programs' notifications,
  // so the slots drop ids that match no entry.
  _bus.connect(QString(), kPath, kInterface, QStringLiteral("ActionInvoked"), this,
               SLOT(onActionInvoked(uint, QString)));
  _bus.connect(QString(), kPath, kInterface, QStringLiteral("NotificationClosed"), this,
               SLOT(onNotificationClosed(uint, uint)));
}

FreedesktopNotifier::~FreedesktopNotifier() {}

int FreedesktopNotifier::post(Notification const& notification) {
  // Done before the new entry is added, or the new notification would be closed along with the
  // earlier ones.
  if (notification.closesEarlier) closeAllShown();
  int const handle = _nextHandle++;
  _entries[handle].notification = notification;
  send(handle);
  return handle;
}

// Sends the entry's whole state. A server id of 0 asks for a new notification; a known id replaces
// that one in place, which is how a late image gets in.
void FreedesktopNotifier::send(int handle) {
  auto const found = _entries.find(handle);
  if (found == _entries.end()) return;
  Notification const& n = found->second.notification;
  QString body = QString::fromStdString(n.subtitle).toHtmlEscaped();
  if (!n.body.empty()) body += QLatin1Char('\n') + QString::fromStdString(n.body).toHtmlEscaped();
  QStringList actions;
  if (!n.actionKey.empty()) {
    actions << QString::fromStdString(n.actionKey) << QString::fromStdString(n.actionTitle);
  }
  QVariantMap hints;
  if (!n.image.isNull()) hints.insert(QStringLiteral("image-data"), QVariant::fromValue(ImageData{n.image}));
  QDBusMessage message =
      QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
  // The final -1 leaves the time on screen to the server.
  message << QStringLiteral("Tulk") << found->second.serverId << QString()
          << QString::fromStdString(n.title) << body << actions << hints << -1;
  QDBusPendingCallWatcher* const watcher =
      new QDBusPendingCallWatcher(_bus.asyncCall(message), this);
  // Captures the handle, not the iterator, because the entry may be erased before the reply
  // arrives.
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, handle](QDBusPendingCallWatcher* call) {
    call->deleteLater();
    QDBusPendingReply<uint> const reply = *call;
    auto const entry = _entries.find(handle);
    if (entry == _entries.end()) return;
    if (reply.isError()) {
      _entries.erase(entry);
      return;
    }
    entry->second.serverId = reply.value();
    // A pending close wins over a pending update. close() now has an id to send and erases the
    // entry, so the iterator is invalid afterwards.
    if (entry->second.closeWhenKnown) {
      close(handle);
    } else if (entry->second.updateWhenKnown) {
      entry->second.updateWhenKnown = false;
      send(handle);
    }
  });
}

void FreedesktopNotifier::setImage(int handle, QImage const& image) {
  auto const found = _entries.find(handle);
  if (found == _entries.end()) return;
  found->second.notification.image = image;
  // Sending now would carry id 0 and post a second notification. Several images set before the
  // reply end in one resend with the last of them.
  if (found->second.serverId == 0) {
    found->second.updateWhenKnown = true;
    return;
  }
  send(handle);
}

void FreedesktopNotifier::close(int handle) {
  auto const found = _entries.find(handle);
  if (found == _entries.end()) return;
  // If handle 1 is closed before its reply and the reply then brings 42, the close is sent for 42
  // at that point.
  if (found->second.serverId == 0) {
    found->second.closeWhenKnown = true;
    return;
  }
  QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                        QStringLiteral("CloseNotification"));
  message << found->second.serverId;
  _bus.asyncCall(message);
  // Erased without waiting for the server, so its NotificationClosed for this id finds no handle
  // and the closed handler is not called for it.
  _entries.erase(found);
}

void FreedesktopNotifier::closeAllShown() {
  // Also those whose id the server has not answered yet: they close once it
  // has. The owner hears of each, as if the server had closed it.
  std::vector<int> handles;
  // Handles are collected first because close() erases from the map being walked. Entries already
  // waiting to close are left out, so the owner is not told of them again.
  for (auto const& entry : _entries) {
    if (!entry.second.closeWhenKnown) handles.push_back(entry.first);
  }
  for (int handle : handles) {
    close(handle);
    if (_closedHandler) _closedHandler(handle);
  }
}

int FreedesktopNotifier::handleForServerId(uint id) const {
  for (auto const& entry : _entries) {
    if (entry.second.serverId == id) return entry.first;
  }
  return 0;
}

void FreedesktopNotifier::onActionInvoked(uint id, QString const& actionKey) {
  int const handle = handleForServerId(id);
  if (handle && _actionHandler) _actionHandler(handle, actionKey.toStdString());
}

void FreedesktopNotifier::onNotificationClosed(uint id, uint) {
  int const handle = handleForServerId(id);
  if (!handle) return;
  // Erased before the handler runs, so a call back with this handle finds nothing.
  _entries.erase(handle);
  if (_closedHandler) _closedHandler(handle);
}

}  // namespace Tulk

// Notifications through org.freedesktop.Notifications on the session bus:
// the title as summary, subtitle and body as two body lines (escaped, since
// servers may read markup), the image as "image-data", and the action
// button. Calls are asynchronous, so a missing or slow server never blocks
// the interface; ActionInvoked and NotificationClosed of the server come
// back as the handlers' calls. A notification that closes the earlier ones
// closes them by the ids the server gave, before it is posted.
//
// Thread safety: main thread only.
#ifndef TULK_GUI_DESKTOP_FREEDESKTOP_NOTIFIER_H_
#define TULK_GUI_DESKTOP_FREEDESKTOP_NOTIFIER_H_

#include <map>

#include <QDBusConnection>
#include <QObject>

#include "gui/desktop/notifier.h"

namespace Tulk {

class FreedesktopNotifier : public QObject, public INotifier {
  Q_OBJECT

 public:
  explicit FreedesktopNotifier(QDBusConnection const& bus = QDBusConnection::sessionBus(),
                               QObject* parent = nullptr);
  ~FreedesktopNotifier() override;

  int post(Notification const& notification) override;
  void setImage(int handle, QImage const& image) override;
  void close(int handle) override;
  void setActionHandler(ActionHandler const& handler) override { _actionHandler = handler; }
  void setClosedHandler(ClosedHandler const& handler) override { _closedHandler = handler; }

 private slots:
  void onActionInvoked(uint id, QString const& actionKey);
  void onNotificationClosed(uint id, uint reason);

 private:
  struct Entry {
    Notification notification;
    uint serverId = 0;
    bool closeWhenKnown = false;
    bool updateWhenKnown = false;
  };
  void send(int handle);
  void closeAllShown();
  int handleForServerId(uint id) const;

  QDBusConnection _bus;
  int _nextHandle = 1;
  std::map<int, Entry> _entries;
  ActionHandler _actionHandler;
  ClosedHandler _closedHandler;
};

}  // namespace Tulk

#endif  // TULK_GUI_DESKTOP_FREEDESKTOP_NOTIFIER_H_

// Screen lock and sleep from the desktop's D-Bus services: the screen
// saver's ActiveChanged(true) on the session bus, and logind's Lock of any
// session and PrepareForSleep(true) on the system bus. A bus that is not
// there is skipped.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_DESKTOP_DBUS_SESSION_EVENTS_H_
#define TULK_GUI_DESKTOP_DBUS_SESSION_EVENTS_H_

#include "gui/desktop/session_events.h"

namespace Tulk {

class DBusSessionEvents : public SessionEvents {
  Q_OBJECT

 public:
  explicit DBusSessionEvents(QObject* parent = nullptr);

  // Whether the screen saver's signal is being listened to.
  bool listensToScreenSaver() const { return _screenSaver; }

 private slots:
  void screenSaverActiveChanged(bool active);
  void prepareForSleep(bool sleeping);
  void sessionLocked();

 private:
  bool _screenSaver = false;
};

}  // namespace Tulk

#endif  // TULK_GUI_DESKTOP_DBUS_SESSION_EVENTS_H_

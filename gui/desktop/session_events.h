// The desktop session's notices that playback follows: the screen was
// locked, the machine is about to sleep. The real source listens on D-Bus
// (DBusSessionEvents); tests emit the signals themselves.
//
// Thread safety: GUI thread only; signals are emitted there.
#ifndef TULK_GUI_DESKTOP_SESSION_EVENTS_H_
#define TULK_GUI_DESKTOP_SESSION_EVENTS_H_

#include <QObject>

namespace Tulk {

class SessionEvents : public QObject {
  Q_OBJECT

 public:
  explicit SessionEvents(QObject* parent = nullptr) : QObject(parent) {}

 signals:
  void screenLocked();
  void willSleep();
};

}  // namespace Tulk

#endif  // TULK_GUI_DESKTOP_SESSION_EVENTS_H_

// The desktop session's notices that pause playback: the screen saver's
// lock (org.freedesktop.ScreenSaver ActiveChanged true on the session bus)
// and the system going to sleep (logind's PrepareForSleep true on the
// system bus). Either bus may be missing; the other still works.
//
// Thread safety: main thread only; the handlers are called there.
#ifndef TULK_APP_DESKTOP_SESSION_EVENTS_H_
#define TULK_APP_DESKTOP_SESSION_EVENTS_H_

#include <functional>

#include <QDBusConnection>
#include <QObject>

namespace Tulk {

class SessionEvents : public QObject {
  Q_OBJECT

 public:
  SessionEvents(std::function<void()> const& screenLocked, std::function<void()> const& willSleep,
                QDBusConnection const& sessionBus = QDBusConnection::sessionBus(),
                QDBusConnection const& systemBus = QDBusConnection::systemBus(),
                QObject* parent = nullptr);

 private slots:
  void onScreenSaverActive(bool active);
  void onPrepareForSleep(bool start);

 private:
  std::function<void()> const _screenLocked;
  std::function<void()> const _willSleep;
};

}  // namespace Tulk

#endif  // TULK_APP_DESKTOP_SESSION_EVENTS_H_

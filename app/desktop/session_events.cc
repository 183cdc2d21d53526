/*
 * Turns two D-Bus signals into calls of plain functions. The constructor subscribes the private
 * slots on each bus that is connected, and the slots pass on only a true argument, and only if
 * their function is set.
 */
#include "app/desktop/session_events.h"

namespace Tulk {

SessionEvents::SessionEvents(std::function<void()> const& screenLocked,
                             std::function<void()> const& willSleep, QDBusConnection const& sessionBus,
                             QDBusConnection const& systemBus, QObject* parent)
    : QObject(parent), _screenLocked(screenLocked), _willSleep(willSleep) {
  // Copied because connect() is not const; a copy refers to the same bus connection.
  QDBusConnection session = sessionBus;
  if (session.isConnected()) {
    // Desktops publish the screen saver under either path.
    for (char const* path : {"/org/freedesktop/ScreenSaver", "/ScreenSaver"}) {
      // The empty service name accepts the signal from whichever program sends it.
      session.connect(QString(), QLatin1String(path), QStringLiteral("org.freedesktop.ScreenSaver"),
                      QStringLiteral("ActiveChanged"), this, SLOT(onScreenSaverActive(bool)));
    }
  }
  QDBusConnection system = systemBus;
  if (system.isConnected()) {
    system.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                   QStringLiteral("org.freedesktop.login1.Manager"),
                   QStringLiteral("PrepareForSleep"), this, SLOT(onPrepareForSleep(bool)));
  }
}

void SessionEvents::onScreenSaverActive(bool active) {
  if (active && _screenLocked) _screenLocked();
}

// logind sends true before sleeping and false after waking; the waking is ignored.
void SessionEvents::onPrepareForSleep(bool start) {
  if (start && _willSleep) _willSleep();
}

}  // namespace Tulk

#include "gui/desktop/dbus_session_events.h"

#include <QDBusConnection>

namespace Tulk {

namespace {

// logind's object path of a session: characters other than letters and
// digits, and a leading digit, become "_" and two hex digits.
QString logindSessionPath(QString const& id) {
  QString label;
  QByteArray const bytes = id.toUtf8();
  for (int i = 0; i < bytes.size(); ++i) {
    char const c = bytes[i];
    bool const plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (plain && !(i == 0 && c >= '0' && c <= '9'))
      label += QChar(c);
    else
      label += QString("_%1").arg(static_cast<unsigned char>(c), 2, 16, QChar('0'));
  }
  return "/org/freedesktop/login1/session/" + label;
}

}  // namespace

DBusSessionEvents::DBusSessionEvents(QObject* parent) : SessionEvents(parent) {
  QDBusConnection session = QDBusConnection::sessionBus();
  if (session.isConnected()) {
    // Desktops differ in who sends it: any sender counts.
    _screenSaver = session.connect(QString(), "/org/freedesktop/ScreenSaver",
                                   "org.freedesktop.ScreenSaver", "ActiveChanged", this,
                                   SLOT(screenSaverActiveChanged(bool)));
  }
  QDBusConnection system = QDBusConnection::systemBus();
  if (system.isConnected()) {
    system.connect("org.freedesktop.login1", "/org/freedesktop/login1",
                   "org.freedesktop.login1.Manager", "PrepareForSleep", this,
                   SLOT(prepareForSleep(bool)));
    // Only this login session's lock counts, not another user's.
    QString const session = QString::fromLocal8Bit(qgetenv("XDG_SESSION_ID"));
    if (!session.isEmpty()) {
      system.connect("org.freedesktop.login1", logindSessionPath(session),
                     "org.freedesktop.login1.Session", "Lock", this, SLOT(sessionLocked()));
    }
  }
}

void DBusSessionEvents::screenSaverActiveChanged(bool active) {
  if (active) emit screenLocked();
}

void DBusSessionEvents::prepareForSleep(bool sleeping) {
  if (sleeping) emit willSleep();
}

void DBusSessionEvents::sessionLocked() { emit screenLocked(); }

}  // namespace Tulk

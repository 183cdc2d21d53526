// A small org.freedesktop.Notifications server on the private session bus,
// for tests: it records every Notify and CloseNotification call with the
// time it arrived, answers ids from 1, and can invoke an action the way a
// server does (the ActionInvoked signal, sent by the name's owner). It runs
// on a thread and a bus connection of its own, so that the program's
// asynchronous calls reach it while the test waits on the main thread.
#ifndef TULK_TESTS_GUI_DESKTOP_NOTIFICATION_SERVER_STUB_H_
#define TULK_TESTS_GUI_DESKTOP_NOTIFICATION_SERVER_STUB_H_

#include <mutex>
#include <string>
#include <vector>

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

namespace Tulk {

class NotificationServerStub : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  struct Notified {
    uint id;
    uint replaces;
    QString summary;
    QString body;
    QStringList actions;
    bool hasImage;
    qint64 atMs;  // since the stub started
  };

  NotificationServerStub();
  ~NotificationServerStub() override;

  // Takes the name; false when it could not.
  bool start();

  std::vector<Notified> notified() const;
  std::vector<uint> closed() const;
  // The ids shown and not closed.
  std::vector<uint> open() const;
  // As a server does when the user presses an action button.
  void invokeAction(uint id, QString const& key);
  qint64 elapsedMs() const { return _clock.elapsed(); }

 public slots:
  uint Notify(QString const& app, uint replaces, QString const& icon, QString const& summary,
              QString const& body, QStringList const& actions, QVariantMap const& hints,
              int timeout);
  void CloseNotification(uint id);
  QStringList GetCapabilities();

 private:
  QDBusConnection _bus;
  QThread _thread;
  QElapsedTimer _clock;
  mutable std::mutex _mutex;
  uint _nextId = 1;
  std::vector<Notified> _notified;
  std::vector<uint> _closed;
};

}  // namespace Tulk

#endif  // TULK_TESTS_GUI_DESKTOP_NOTIFICATION_SERVER_STUB_H_

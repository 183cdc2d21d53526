// The session's one program as a name on the session bus, as desktop
// programs do it: the first process owns kServiceName (without queueing)
// and serves org.freedesktop.Application's Activate at kObjectPath; a later
// launch that cannot own the name calls Activate on its owner, with its
// start-up id as the platform data's "desktop-startup-id", and gives up.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_DESKTOP_DBUS_SINGLE_INSTANCE_H_
#define TULK_GUI_DESKTOP_DBUS_SINGLE_INSTANCE_H_

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

#include "gui/desktop/single_instance.h"

namespace Tulk {

class DBusSingleInstance : public QObject, public ISingleInstance {
  Q_OBJECT

 public:
  static char const kServiceName[];
  static char const kObjectPath[];

  explicit DBusSingleInstance(QDBusConnection const& bus = QDBusConnection::sessionBus(),
                              std::string const& startupId = std::string(),
                              QObject* parent = nullptr);
  ~DBusSingleInstance() override;

  bool claim() override;
  void setActivationHandler(Handler const& handler) override { _handler = handler; }

  void activate(QVariantMap const& platformData);

 private:
  QDBusConnection _bus;
  std::string const _startupId;
  Handler _handler;
  bool _owner = false;
};

// org.freedesktop.Application on the claiming process's object.
class ApplicationAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

 public:
  explicit ApplicationAdaptor(DBusSingleInstance* instance);

 public slots:
  void Activate(QVariantMap const& platformData);
  void Open(QStringList const& uris, QVariantMap const& platformData);
  void ActivateAction(QString const& name, QVariantList const& parameter,
                      QVariantMap const& platformData);

 private:
  DBusSingleInstance* const _instance;
};

}  // namespace Tulk

#endif  // TULK_GUI_DESKTOP_DBUS_SINGLE_INSTANCE_H_

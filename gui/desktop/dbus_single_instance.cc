#include "gui/desktop/dbus_single_instance.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDBusMessage>

namespace Tulk {

char const DBusSingleInstance::kServiceName[] = "com.corvel.Tulk";
char const DBusSingleInstance::kObjectPath[] = "/com/corvel/Tulk";

namespace {

// How long a later launch waits for the first process to answer.
constexpr int kActivateTimeoutMs = 1500;

// The platform data's key for the launch's start-up id.
QString const kStartupIdKey = QStringLiteral("desktop-startup-id");

}  // namespace

DBusSingleInstance::DBusSingleInstance(QDBusConnection const& bus, std::string const& startupId,
                                       QObject* parent)
    : QObject(parent), _bus(bus), _startupId(startupId) {}

DBusSingleInstance::~DBusSingleInstance() {
  if (!_owner) return;
  _bus.unregisterObject(QLatin1String(kObjectPath));
  _bus.unregisterService(QLatin1String(kServiceName));
}

bool DBusSingleInstance::claim() {
  if (_owner) return true;
  QDBusConnectionInterface* const bus = _bus.interface();
  if (!bus) return true;  // no bus to share: nothing to hand over to
  // The object first, so that a launch right after the name is taken finds
  // someone to answer.
  new ApplicationAdaptor(this);
  _bus.registerObject(QLatin1String(kObjectPath), this, QDBusConnection::ExportAdaptors);
  QDBusReply<QDBusConnectionInterface::RegisterServiceReply> const reply = bus->registerService(
      QLatin1String(kServiceName), QDBusConnectionInterface::DontQueueService,
      QDBusConnectionInterface::DontAllowReplacement);
  if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
    _owner = true;
    return true;
  }
  _bus.unregisterObject(QLatin1String(kObjectPath));
  QDBusMessage call = QDBusMessage::createMethodCall(
      QLatin1String(kServiceName), QLatin1String(kObjectPath),
      QStringLiteral("org.freedesktop.Application"), QStringLiteral("Activate"));
  QVariantMap platformData;
  if (!_startupId.empty()) platformData.insert(kStartupIdKey, QString::fromStdString(_startupId));
  call << platformData;
  // Events are processed meanwhile: the first program may be this process
  // itself on another connection (tests).
  _bus.call(call, QDBus::BlockWithGui, kActivateTimeoutMs);
  return false;
}

void DBusSingleInstance::activate(QVariantMap const& platformData) {
  if (_handler) _handler(platformData.value(kStartupIdKey).toString().toStdString());
}

ApplicationAdaptor::ApplicationAdaptor(DBusSingleInstance* instance)
    : QDBusAbstractAdaptor(instance), _instance(instance) {}

void ApplicationAdaptor::Activate(QVariantMap const& platformData) {
  _instance->activate(platformData);
}

void ApplicationAdaptor::Open(QStringList const&, QVariantMap const& platformData) {
  _instance->activate(platformData);
}

void ApplicationAdaptor::ActivateAction(QString const&, QVariantList const&,
                                        QVariantMap const& platformData) {
  _instance->activate(platformData);
}

}  // namespace Tulk

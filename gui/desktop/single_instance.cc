#include "gui/desktop/single_instance.h"

#include <QDBusConnection>

#include "gui/desktop/dbus_single_instance.h"
#include "gui/desktop/lock_file_single_instance.h"

namespace Tulk {

std::unique_ptr<ISingleInstance> makeSingleInstance() {
  QDBusConnection const bus = QDBusConnection::sessionBus();
  if (bus.isConnected()) return std::make_unique<DBusSingleInstance>(bus);
  return std::make_unique<LockFileSingleInstance>();
}

}  // namespace Tulk

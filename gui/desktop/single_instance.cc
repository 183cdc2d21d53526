/*
 * Builds the guard with which a launch claims the session: a chain of the bus name, if the bus is
 * connected, and the runtime folder's lock.
 */
#include "gui/desktop/single_instance.h"

#include <utility>
#include <vector>

#include "gui/desktop/dbus_single_instance.h"
#include "gui/desktop/lock_file_single_instance.h"
#include "gui/desktop/single_instance_chain.h"

namespace Tulk {

std::unique_ptr<ISingleInstance> makeSingleInstance(QDBusConnection const& bus,
                                                    QString const& runtimeFolder,
                                                    std::string const& startupId) {
  std::vector<std::unique_ptr<ISingleInstance>> links;
  // The chain claims in the order pushed, so the lock is tried after the bus name was won, or
  // alone when there is no bus.
  if (bus.isConnected()) links.push_back(std::make_unique<DBusSingleInstance>(bus, startupId));
  links.push_back(std::make_unique<LockFileSingleInstance>(runtimeFolder, startupId));
  return std::make_unique<SingleInstanceChain>(std::move(links));
}

std::unique_ptr<ISingleInstance> makeSingleInstance(std::string const& startupId) {
  return makeSingleInstance(QDBusConnection::sessionBus(), LockFileSingleInstance::defaultFolder(),
                            startupId);
}

}  // namespace Tulk

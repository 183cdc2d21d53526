/*
 * Turns the service manager's current list into one group of switches whose functions act directly
 * on the services.
 */
#include "core/app/preferences_panel.h"

#include "core/contracts/i_app.h"
#include "core/app/service_manager.h"

namespace Tulk {

namespace {

long long valueOfState(IService::State state) {
  switch (state) {
    case IService::Connecting:
      return 2;
    case IService::Connected:
      return 1;
    // Every state besides the two above shows as off.
    default:
      return 0;
  }
}

}  // namespace

std::vector<PreferenceGroup> PreferencesPanel::preferenceGroups() const {
  std::vector<Preference> entries;
  boost::shared_ptr<IApp> const app = IApp::instance();
  boost::shared_ptr<ServiceManager> const manager =
      app ? app->serviceManager() : boost::shared_ptr<ServiceManager>();
  if (manager) {
    for (boost::shared_ptr<IService> const& service : manager->services()) {
      entries.push_back(Preference(
          Preference::kSwitch, service->name(),
          [service] { return valueOfState(service->state()); },
          [service](long long value) {
            if (value != 0)
              service->connect();
            else
              service->disconnect();
          }));
    }
  }
  return std::vector<PreferenceGroup>(
      1, PreferenceGroup("Service", entries, std::vector<PreferenceGroup>()));
}

}  // namespace Tulk

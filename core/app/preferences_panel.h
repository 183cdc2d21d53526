// The settings a user interface can list, platform-neutral: one group
// "Service" with an on/off entry per service. Values: 0 off, 1 on, 2 on the
// way to on (connecting); setting any non-zero value connects, 0
// disconnects, also when the value is already shown.
//
// Every call builds its answer afresh from the application object's current
// service list. The entries hold their services, so they keep working after
// the panel is gone.
//
// Thread safety: any thread; the setters run connect / disconnect on the
// caller's thread.
#ifndef TULK_CORE_APP_PREFERENCES_PANEL_H_
#define TULK_CORE_APP_PREFERENCES_PANEL_H_

#include <vector>

#include "core/app/preference.h"

namespace Tulk {

class IPreferencesPanel {
 public:
  virtual std::vector<PreferenceGroup> preferenceGroups() const = 0;
  virtual ~IPreferencesPanel() {}
};

class PreferencesPanel : public IPreferencesPanel {
 public:
  std::vector<PreferenceGroup> preferenceGroups() const override;
};

}  // namespace Tulk

#endif  // TULK_CORE_APP_PREFERENCES_PANEL_H_

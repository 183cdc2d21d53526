#include "gui/shell/launch_counter.h"

#include <json/value.h>

#include "core/linux/settings_file_preferences.h"

namespace Tulk {

LaunchDecision decideLaunch(long stored, bool announcementConsidered) {
  LaunchDecision decision;
  decision.runCount = stored;
  if (stored >= 1 && !announcementConsidered) {
    decision.showAnnouncement = true;
    return decision;
  }
  long const count = stored + 1;
  decision.runCount = count;
  if (stored == 3 || stored == 9 || count % 30 == 0) {
    decision.feedback = count < 10 ? LaunchDecision::ShortFeedback : LaunchDecision::LongFeedback;
  }
  return decision;
}

LaunchDecision LaunchCounter::countLaunch() {
  LaunchDecision const decision = decideLaunch(_settings.integerForKey("RunCount"),
                                               _settings.boolForKey("AppleRemoteVersionRan"));
  _settings.setValueForKey("AppleRemoteVersionRan", Json::Value(true));
  // The announcement's launch is not counted.
  if (!decision.showAnnouncement) _settings.setIntegerForKey("RunCount", decision.runCount);
  return decision;
}

bool LaunchCounter::takeFirstRun() {
  if (_settings.boolForKey("NotFirstRun")) return false;
  _settings.setValueForKey("NotFirstRun", Json::Value(true));
  return true;
}

}  // namespace Tulk

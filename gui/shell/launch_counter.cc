#include "gui/shell/launch_counter.h"

#include <limits>

#include "core/contracts/settings_keys.h"
#include "gui/common/settings_observer.h"

namespace Tulk {

LaunchDecision decideLaunch(long stored, bool announcementConsidered) {
  LaunchDecision decision;
  decision.runCount = stored;
  if (stored >= 1 && !announcementConsidered) {
    decision.showAnnouncement = true;
    return decision;
  }
  // A count at the end of long's range (the file is the user's to edit)
  // stays there rather than overflowing.
  long const count = stored < std::numeric_limits<long>::max() ? stored + 1 : stored;
  decision.runCount = count;
  if (stored == 3 || stored == 9 || count % 30 == 0) {
    decision.feedback = count < 10 ? LaunchDecision::ShortFeedback : LaunchDecision::LongFeedback;
  }
  return decision;
}

LaunchDecision LaunchCounter::countLaunch() {
  LaunchDecision const decision = decideLaunch(_settings.integerForKey(kRunCountKey),
                                               _settings.boolForKey(kAnnouncementConsideredKey));
  _settings.setBool(kAnnouncementConsideredKey, true);
  // The announcement's launch is not counted.
  if (!decision.showAnnouncement) _settings.setIntegerForKey(kRunCountKey, decision.runCount);
  return decision;
}

bool LaunchCounter::takeFirstRun() {
  if (_settings.boolForKey(kNotFirstRunKey)) return false;
  _settings.setBool(kNotFirstRunKey, true);
  return true;
}

}  // namespace Tulk

#include "gui/shell/launch_counter.h"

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

}  // namespace Tulk

// What a launch shows: the one-time announcement of the remote-control
// support, or now and then a request for feedback; how the stored run
// count and announcement flag change; and whether this is the program's
// first run.
//
// Thread safety: decideLaunch is a pure function; a LaunchCounter is used
// on one thread.
#ifndef TULK_GUI_SHELL_LAUNCH_COUNTER_H_
#define TULK_GUI_SHELL_LAUNCH_COUNTER_H_

namespace Tulk {

class SettingsObserver;

struct LaunchDecision {
  enum Feedback { NoFeedback, ShortFeedback, LongFeedback };

  bool showAnnouncement = false;
  // The run count to store; unchanged on an announcement launch.
  long runCount = 0;
  Feedback feedback = NoFeedback;
};

// storedRunCount: "RunCount" as stored (0 when not); announcementConsidered:
// "AppleRemoteVersionRan". Afterwards "AppleRemoteVersionRan" is always set.
// A new user never sees the announcement; the feedback request comes on the
// launches that make the count 4, 10, 30, 60, 90, ...; from 10 on its text
// asks for a review as well.
LaunchDecision decideLaunch(long storedRunCount, bool announcementConsidered);

// Keeps the launch records in the settings.
class LaunchCounter {
 public:
  explicit LaunchCounter(SettingsObserver& settings) : _settings(settings) {}

  // Counts this launch: decides from "RunCount" and "AppleRemoteVersionRan"
  // and stores the new values.
  LaunchDecision countLaunch();
  // True on the program's first run only: "NotFirstRun" is set then.
  bool takeFirstRun();

 private:
  SettingsObserver& _settings;
};

}  // namespace Tulk

#endif  // TULK_GUI_SHELL_LAUNCH_COUNTER_H_

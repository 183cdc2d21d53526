// The two places where the audio output reaches into the user interface:
// the main window's volume slider, set from the output device's volume, and
// the Last.fm controller, told the seconds listened. The desktop
// application installs its bridge at start-up; until then both go nowhere.
//
// Thread safety: install and the calls may happen on any thread. The
// bridge's operations are called on the caller's thread (the volume from
// the thread asking for resetVolume, the time listened from the playback
// controller's report thread), never on the main thread by arrangement.
#ifndef TULK_CORE_LINUX_PLAYBACK_UI_BRIDGE_H_
#define TULK_CORE_LINUX_PLAYBACK_UI_BRIDGE_H_

#include <boost/shared_ptr.hpp>

namespace Tulk {

class IPlaybackUiBridge {
 public:
  virtual ~IPlaybackUiBridge() {}
  // 0 to 100.
  virtual void setVolumeSlider(float value) = 0;
  virtual void playTimePassed(float seconds) = 0;
};

class PlaybackUiBridge {
 public:
  // Replaces the installed bridge; an empty pointer removes it.
  static void install(boost::shared_ptr<IPlaybackUiBridge> const& bridge);
  static boost::shared_ptr<IPlaybackUiBridge> installed();
};

// Hands the seconds listened to the Last.fm controller, through the bridge.
void reportPlayTimePassed(float seconds);

}  // namespace Tulk

#endif  // TULK_CORE_LINUX_PLAYBACK_UI_BRIDGE_H_

// Where the audio output reaches into the interface: the seconds listened
// go to the Last.fm controller (which carries them to the GUI thread), the
// output device's volume to whoever owns the volume slider (called on the
// GUI thread).
//
// Thread safety: both operations from any thread; the setters on the GUI
// thread.
#ifndef TULK_GUI_SCROBBLING_PLAYBACK_BRIDGE_H_
#define TULK_GUI_SCROBBLING_PLAYBACK_BRIDGE_H_

#include <functional>
#include <mutex>

#include <QPointer>

#include "gui/scrobbling/last_fm_controller.h"
#include "core/linux/playback_ui_bridge.h"

namespace Tulk {

class PlaybackBridge : public IPlaybackUiBridge {
 public:
  explicit PlaybackBridge(LastFmController* lastFm) : _lastFm(lastFm) {}

  // slider: sets the volume slider (0 to 100) on the GUI thread.
  void setVolumeSliderTarget(std::function<void(float)> const& slider);

  void setVolumeSlider(float value) override;
  void playTimePassed(float seconds) override;

 private:
  std::mutex _mutex;
  QPointer<LastFmController> _lastFm;
  std::function<void(float)> _slider;
};

}  // namespace Tulk

#endif  // TULK_GUI_SCROBBLING_PLAYBACK_BRIDGE_H_

// Where the audio output reaches into the interface: the seconds listened
// go to the Last.fm controller, the output device's volume to whoever owns
// the volume slider.
//
// Both arrive on threads of the core (the seconds on the player's report
// thread). The bridge touches no QObject there: it posts each call to the
// GUI thread first, and only there looks whether the controller is still
// alive, so the controller may go away on the GUI thread at any time.
//
// Thread safety: made on the GUI thread; both operations from any thread;
// setVolumeSliderTarget on the GUI thread.
#ifndef TULK_GUI_SCROBBLING_PLAYBACK_BRIDGE_H_
#define TULK_GUI_SCROBBLING_PLAYBACK_BRIDGE_H_

#include <functional>
#include <memory>
#include <mutex>

#include <QPointer>

#include "gui/scrobbling/last_fm_controller.h"
#include "core/linux/playback_ui_bridge.h"

namespace Tulk {

class PlaybackBridge : public IPlaybackUiBridge {
 public:
  explicit PlaybackBridge(LastFmController* lastFm);

  // slider: sets the volume slider (0 to 100) on the GUI thread.
  void setVolumeSliderTarget(std::function<void(float)> const& slider);

  void setVolumeSlider(float value) override;
  void playTimePassed(float seconds) override;

 private:
  // Read only on the GUI thread; the posted calls share it with the
  // bridge, so they stay sound after the bridge itself is gone.
  struct Target {
    QPointer<LastFmController> lastFm;
  };

  std::shared_ptr<Target const> const _target;
  std::mutex _mutex;
  std::function<void(float)> _slider;  // guarded by _mutex
};

}  // namespace Tulk

#endif  // TULK_GUI_SCROBBLING_PLAYBACK_BRIDGE_H_

#include "gui/scrobbling/playback_bridge.h"

#include "gui/common/gui_thread.h"

namespace Tulk {

void PlaybackBridge::setVolumeSliderTarget(std::function<void(float)> const& slider) {
  std::lock_guard<std::mutex> lock(_mutex);
  _slider = slider;
}

void PlaybackBridge::setVolumeSlider(float value) {
  std::function<void(float)> slider;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    slider = _slider;
  }
  if (slider) runOnGuiThread([slider, value] { slider(value); });
}

void PlaybackBridge::playTimePassed(float seconds) {
  // The controller object lives on the GUI thread; its playTimePassed only
  // posts there, and the guarded pointer is read under our lock.
  std::lock_guard<std::mutex> lock(_mutex);
  if (LastFmController* controller = _lastFm.data()) controller->playTimePassed(seconds);
}

}  // namespace Tulk

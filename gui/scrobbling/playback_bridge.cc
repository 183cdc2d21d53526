/*
 * Turns calls from the core's threads into GUI thread tasks, each carrying its own copies instead
 * of a pointer to the bridge.
 */
#include "gui/scrobbling/playback_bridge.h"

#include "gui/common/gui_thread.h"

namespace Tulk {

PlaybackBridge::PlaybackBridge(LastFmController* lastFm)
    : _target(std::make_shared<Target const>(Target{lastFm})) {}

void PlaybackBridge::setVolumeSliderTarget(std::function<void(float)> const& slider) {
  std::lock_guard<std::mutex> lock(_mutex);
  _slider = slider;
}

void PlaybackBridge::setVolumeSlider(float value) {
  // Copied so that the lock is not held while the call is posted or run; with no slider set, the
  // value is dropped.
  std::function<void(float)> slider;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    slider = _slider;
  }
  if (slider) runOnGuiThread([slider, value] { slider(value); });
}

void PlaybackBridge::playTimePassed(float seconds) {
  std::shared_ptr<Target const> const target = _target;
  runOnGuiThread([target, seconds] {
    if (LastFmController* const controller = target->lastFm.data()) controller->playTimePassed(seconds);
  });
}

}  // namespace Tulk

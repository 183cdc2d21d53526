/*
 * Holds one process-wide bridge behind a mutex. Callers take a shared pointer under the lock and
 * call through it afterwards, so a replacement cannot destroy the bridge in the middle of a call.
 */
#include "core/linux/playback_ui_bridge.h"

#include <mutex>

namespace Tulk {

namespace {

std::mutex& bridgeMutex() {
  static std::mutex mutex;
  return mutex;
}

boost::shared_ptr<IPlaybackUiBridge>& bridge() {
  static boost::shared_ptr<IPlaybackUiBridge> installed;
  return installed;
}

}  // namespace

void PlaybackUiBridge::install(boost::shared_ptr<IPlaybackUiBridge> const& replacement) {
  // Declared before the lock, so it is released after it: the old bridge's destructor may run here
  // and must not hold the mutex.
  boost::shared_ptr<IPlaybackUiBridge> previous;
  std::lock_guard<std::mutex> lock(bridgeMutex());
  previous = bridge();
  bridge() = replacement;
}

boost::shared_ptr<IPlaybackUiBridge> PlaybackUiBridge::installed() {
  std::lock_guard<std::mutex> lock(bridgeMutex());
  return bridge();
}

void reportPlayTimePassed(float seconds) {
  // Called without the lock: the bridge may take its time.
  boost::shared_ptr<IPlaybackUiBridge> target = PlaybackUiBridge::installed();
  if (target) target->playTimePassed(seconds);
}

}  // namespace Tulk

/*
 * Keeps one process-wide settings object behind a mutex; callers hand in and get back whole
 * copies, so no reference to the shared object outlives the lock.
 */
#include "core/playback/playback_settings.h"

#include <mutex>

namespace Tulk {

namespace {

std::mutex& settingsMutex() {
  static std::mutex mutex;
  return mutex;
}

PlaybackSettings& storedSettings() {
  static PlaybackSettings settings;
  return settings;
}

}  // namespace

void setPlaybackSettings(PlaybackSettings const& settings) {
  std::lock_guard<std::mutex> lock(settingsMutex());
  storedSettings() = settings;
}

PlaybackSettings playbackSettings() {
  std::lock_guard<std::mutex> lock(settingsMutex());
  return storedSettings();
}

}  // namespace Tulk

/*
 * Reads the time from an installed source or, without one, from the system clock; both public
 * functions share one function object guarded by one mutex.
 */
#include "core/googleplay/wall_clock.h"

#include <chrono>
#include <mutex>

namespace Tulk {

namespace {

std::mutex& sourceMutex() {
  static std::mutex mutex;
  return mutex;
}

WallClockSource& source() {
  static WallClockSource installed;
  return installed;
}

}  // namespace

void setWallClockSource(WallClockSource const& replacement) {
  std::lock_guard<std::mutex> lock(sourceMutex());
  source() = replacement;
}

std::int64_t wallClockNanos() {
  WallClockSource current;
  {
    // Only the copy is made under the lock, so a source may itself call setWallClockSource without
    // deadlocking.
    std::lock_guard<std::mutex> lock(sourceMutex());
    current = source();
  }
  if (current) return current();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace Tulk

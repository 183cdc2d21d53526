// The wall clock the sign-in's one-hour lifetime is measured with, in
// nanoseconds since the Unix epoch. Tests install a source to move time on.
//
// Thread safety: any thread; the source is called on the asking thread.
#ifndef TULK_CORE_GOOGLEPLAY_WALL_CLOCK_H_
#define TULK_CORE_GOOGLEPLAY_WALL_CLOCK_H_

#include <cstdint>

#include <boost/function.hpp>

namespace Tulk {

typedef boost::function<std::int64_t()> WallClockSource;

// Replaces the source; an empty one restores the system clock.
void setWallClockSource(WallClockSource const& source);

std::int64_t wallClockNanos();

}  // namespace Tulk

#endif  // TULK_CORE_GOOGLEPLAY_WALL_CLOCK_H_

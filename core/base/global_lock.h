// The one process-wide recursive lock that guards the stored value of every
// ValueSignal. It is held only while one value is copied in or out: never
// while a signal emits or an observer runs.

#ifndef TULK_CORE_BASE_GLOBAL_LOCK_H_
#define TULK_CORE_BASE_GLOBAL_LOCK_H_

#include <boost/thread/locks.hpp>
#include <boost/thread/recursive_mutex.hpp>

namespace Base {

extern boost::recursive_mutex globallock;

// A copy of value made while globallock is held.
template <typename T>
T globallock_get(T const& value) {
  boost::lock_guard<boost::recursive_mutex> lock(globallock);
  return value;
}

}  // namespace Base

#endif  // TULK_CORE_BASE_GLOBAL_LOCK_H_

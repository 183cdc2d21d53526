// Lets one thread sleep until another tells it that the condition it waits
// for may now hold: the decoding pass of a playback item sleeps on it while
// the ring is full, and the render thread signals it once a pull has made
// room.
//
// Waiting is in two steps so that no signal is lost: arm(), then check the
// condition, then sleep() (or disarm() when the condition already holds).
// A signal that comes after arm() ends the sleep at once, or keeps it from
// starting.
//
// signal() takes no lock and makes no system call unless a thread has
// armed: the render thread may call it at every pull.
//
// Thread safety: one waiting thread at a time (arm, sleep, disarm); any
// number of signalling threads.
#ifndef TULK_CORE_PLAYBACK_ROOM_SIGNAL_H_
#define TULK_CORE_PLAYBACK_ROOM_SIGNAL_H_

#include <atomic>
#include <chrono>

namespace Tulk {

class RoomSignal {
 public:
  RoomSignal() : _state(kIdle) {}

  RoomSignal(RoomSignal const&) = delete;
  RoomSignal& operator=(RoomSignal const&) = delete;

  // Announces a wait. The caller checks its condition afterwards.
  void arm();
  // Withdraws an armed wait; true when a signal came meanwhile.
  bool disarm();
  // After arm(): sleeps until a signal or until the timeout has passed.
  // True when a signal ended (or prevented) the sleep.
  bool sleep(std::chrono::microseconds timeout);
  // Wakes the armed waiter, if there is one; true when there was.
  bool signal();

 private:
  enum : int { kIdle = 0, kArmed = 1 };
  // A futex word: the waiter sleeps while it holds kArmed.
  std::atomic<int> _state;
};

}  // namespace Tulk

#endif  // TULK_CORE_PLAYBACK_ROOM_SIGNAL_H_

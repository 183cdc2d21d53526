#include "core/playback/room_signal.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace Tulk {

namespace {

static_assert(sizeof(std::atomic<int>) == sizeof(int), "a futex word is a plain int");

int* futexWord(std::atomic<int>* state) { return reinterpret_cast<int*>(state); }

}  // namespace

void RoomSignal::arm() {
  _state.store(kArmed, std::memory_order_relaxed);
  // Pairs with the fence in signal(): either the waiter's check after this
  // sees what the signaller did before signalling, or the signaller sees
  // kArmed.
  std::atomic_thread_fence(std::memory_order_seq_cst);
}

bool RoomSignal::disarm() {
  return _state.exchange(kIdle, std::memory_order_acq_rel) != kArmed;
}

bool RoomSignal::sleep(std::chrono::microseconds timeout) {
  auto const deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (_state.load(std::memory_order_acquire) != kArmed) break;
    auto const left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) break;
    auto const nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    struct timespec relative;
    relative.tv_sec = static_cast<time_t>(nanos / 1000000000);
    relative.tv_nsec = static_cast<long>(nanos % 1000000000);
    // Returns at once when the word no longer holds kArmed; an interrupt
    // or a spurious wake goes round again.
    syscall(SYS_futex, futexWord(&_state), FUTEX_WAIT_PRIVATE, kArmed, &relative, nullptr, 0);
  }
  return disarm();
}

bool RoomSignal::signal() {
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (_state.load(std::memory_order_relaxed) != kArmed) return false;
  if (_state.exchange(kIdle, std::memory_order_acq_rel) != kArmed) return false;
  syscall(SYS_futex, futexWord(&_state), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
  return true;
}

}  // namespace Tulk

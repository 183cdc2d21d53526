// A child process that holds a file's lock the way an opener of a LevelDB
// database holds its LOCK file (an fcntl write lock), as another copy of
// the program holding the store does, until released. The child only
// waits: it runs nothing of this program's after the fork.
//
// Thread safety: one thread uses it; the destructor releases.
#ifndef TULK_TESTS_SUPPORT_HELD_LOCK_H_
#define TULK_TESTS_SUPPORT_HELD_LOCK_H_

#include <string>

#include <sys/types.h>

namespace Tulk {

class HeldLock {
 public:
  // Returns once the child holds the lock of path (created when missing),
  // or failed to: held() tells.
  explicit HeldLock(std::string const& path);
  ~HeldLock();
  HeldLock(HeldLock const&) = delete;
  HeldLock& operator=(HeldLock const&) = delete;

  bool held() const { return _held; }
  // Ends the child, and with it the lock.
  void release();

 private:
  pid_t _child = -1;
  int _hold = -1;  // closing it lets the child end
  bool _held = false;
};

}  // namespace Tulk

#endif  // TULK_TESTS_SUPPORT_HELD_LOCK_H_

/*
 * Forks a child that takes the write lock, reports the outcome over one pipe and then blocks on a
 * second until the parent closes its end. It has to be another process because fcntl locks never
 * conflict within the process that owns them.
 */
#include "tests/support/held_lock.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace Tulk {

HeldLock::HeldLock(std::string const& path) {
  int ready[2];
  int hold[2];
  if (::pipe(ready) != 0) return;
  if (::pipe(hold) != 0) {
    ::close(ready[0]);
    ::close(ready[1]);
    return;
  }
  _child = ::fork();
  if (_child == 0) {
    // Only calls safe after a fork in a process with threads.
    ::close(ready[0]);
    ::close(hold[1]);
    int const fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0644);
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    char const answer = fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0 ? '1' : '0';
    if (::write(ready[1], &answer, 1) != 1) ::_exit(1);
    char ignored;
    while (::read(hold[0], &ignored, 1) < 0 && errno == EINTR) {
    }
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(hold[0]);
  if (_child < 0) {
    ::close(ready[0]);
    ::close(hold[1]);
    return;
  }
  _hold = hold[1];
  // Stays '0' when the child dies without answering, since read then returns 0 at end of file.
  char answer = '0';
  while (::read(ready[0], &answer, 1) < 0 && errno == EINTR) {
  }
  ::close(ready[0]);
  _held = answer == '1';
}

HeldLock::~HeldLock() { release(); }

void HeldLock::release() {
  // Must come before waitpid: the child ends only when this pipe closes. The resets below make a
  // second call do nothing.
  if (_hold >= 0) ::close(_hold);
  _hold = -1;
  if (_child > 0) {
    int status = 0;
    while (::waitpid(_child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  _child = -1;
  _held = false;
}

}  // namespace Tulk

#include "tests/support/test_program_end.h"

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#if defined(__SANITIZE_THREAD__)
#include <unistd.h>
#endif

namespace Tulk {

void endTestProgram(int status) {
#if defined(__SANITIZE_ADDRESS__)
  __lsan_do_leak_check();
#endif
  std::fflush(nullptr);
#if defined(__SANITIZE_THREAD__)
  // ThreadSanitizer intercepts _exit (not _Exit) and gives the failing exit
  // code there when it reported anything during the run.
  _exit(status);
#else
  std::_Exit(status);
#endif
}

}  // namespace Tulk

#include "tests/support/test_program_end.h"

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace Tulk {

void endTestProgram(int status) {
#if defined(__SANITIZE_THREAD__)
  std::exit(status);
#else
#if defined(__SANITIZE_ADDRESS__)
  __lsan_do_leak_check();
#endif
  std::fflush(nullptr);
  std::_Exit(status);
#endif
}

}  // namespace Tulk

#include "tests/support/test_program_end.h"

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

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
  // After the leak check, which ends the process on a leak: ctest runs a
  // suite's tests in one process, and the exit code tells it that the run
  // as a whole was skipped.
  ::testing::UnitTest const& run = *::testing::UnitTest::GetInstance();
  if (status == 0 && run.skipped_test_count() > 0 && run.successful_test_count() == 0) {
    std::printf("Every test of this run was skipped.\n");
    status = kEveryTestSkippedExitCode;
  }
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

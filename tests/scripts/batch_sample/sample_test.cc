// Suites that pass, skip, fail, crash and hang, as the batch scripts'
// test needs them; the crash and the hang only when asked by a variable.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "tests/support/test_program_end.h"

TEST(Passes, One) {}
TEST(Passes, Two) {}

TEST(Skips, One) { GTEST_SKIP() << "nothing to do here"; }
TEST(Skips, Two) { GTEST_SKIP() << "nor here"; }

// Fails after printing what a run of skipped tests printed.
TEST(FailsSayingSkipped, One) {
  std::printf("Every test of this run was skipped.\n");
  ADD_FAILURE() << "a failure";
}

TEST(Crashes, First) {}
TEST(Crashes, Second) {
  if (std::getenv("SAMPLE_CRASH")) std::abort();
}
TEST(Crashes, Third) {}

TEST(Hangs, First) {}
TEST(Hangs, Second) {
  if (std::getenv("SAMPLE_HANG")) ::pause();
}
TEST(Hangs, Third) {}

// Run by a test of its own program as a child only.
TEST(OnlyDisabled, DISABLED_RunAsChild) {}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  Tulk::endTestProgram(RUN_ALL_TESTS());
}

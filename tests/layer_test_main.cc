// The main of the core layers' test programs.
#include <gtest/gtest.h>

#include "tests/support/test_program_end.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  Tulk::endTestProgram(RUN_ALL_TESTS());
}

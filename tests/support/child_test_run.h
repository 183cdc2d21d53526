// Runs a disabled test of this test program again as a child process and
// kills it (SIGKILL) while it works, for tests of what a kill at any moment
// leaves behind.
//
// The child is /proc/self/exe running only the named test (disabled tests
// run on request), with this program's environment and the given variables,
// which replace this program's of the same names. It reports on file descriptor 3, which is a pipe read on a
// thread while it runs (a full pipe would stop it where a kill finds nothing
// half done); its standard output, and on request its standard error, go to
// /dev/null. Blocks the caller until the child is killed and reaped: not for
// use from a thread other than the test's, and one child at a time per call.
#ifndef TULK_TESTS_SUPPORT_CHILD_TEST_RUN_H_
#define TULK_TESTS_SUPPORT_CHILD_TEST_RUN_H_

#include <chrono>
#include <string>
#include <vector>

namespace Tulk {

struct ChildTestRun {
  // "Suite.DISABLED_Name" of this test program.
  std::string test;
  // "NAME=value" added to this program's environment, or replacing its
  // value there.
  std::vector<std::string> environment;
  // How long the child runs before the kill.
  std::chrono::milliseconds killAfter{0};
  // Counted from the child's first report (waiting at most a minute for
  // it, or until the child closes the pipe), so that how long the child
  // takes to start is the machine's business; otherwise from its start.
  bool fromFirstReport = true;
  // Also sends the child's standard error to /dev/null.
  bool quietErrors = false;
};

struct ChildTestResult {
  // All the child wrote on descriptor 3.
  std::string reported;
  // Whether it ended by a signal (the kill) rather than by itself, and its
  // wait status.
  bool killed = false;
  int status = 0;

  // The number on the last whole line reported that is one, or none if
  // there is none.
  int lastNumber(int none) const;
};

// Starts the child, kills it after run.killAfter and returns what it
// reported. A failure to make the pipe or start the child is a test failure
// (the result then holds nothing reported).
ChildTestResult runChildTestUntilKilled(ChildTestRun const& run);

}  // namespace Tulk

#endif  // TULK_TESTS_SUPPORT_CHILD_TEST_RUN_H_

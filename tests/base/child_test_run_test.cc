// The child runs of a test program (tests/support/child_test_run.h).
#include "tests/support/child_test_run.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace Tulk {
namespace {

char const kProbe[] = "TULK_CHILD_RUN_PROBE";

// Run as the child: reports the probe variable as it sees it, then waits
// for the kill.
TEST(ChildTestRunTest, DISABLED_ReportsItsVariable) {
  char const* const value = std::getenv(kProbe);
  std::string const line = std::string(value ? value : "(none)") + "\n";
  ASSERT_EQ(::write(3, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  for (;;) ::pause();
}

TEST(ChildTestRunTest, TheChildSeesTheValuesItIsGiven) {
  struct Case {
    char const* parent;  // this program's value; none when null
    char const* given;
  };
  for (Case const& c : {Case{nullptr, "given"}, Case{"parent", "given"}, Case{"parent", ""}}) {
    SCOPED_TRACE(std::string("parent ") + (c.parent ? c.parent : "(none)") + ", given '" +
                 c.given + "'");
    if (c.parent)
      ::setenv(kProbe, c.parent, 1);
    else
      ::unsetenv(kProbe);
    ChildTestRun run;
    run.test = "ChildTestRunTest.DISABLED_ReportsItsVariable";
    run.environment = {std::string(kProbe) + "=" + c.given};
    ChildTestResult const result = runChildTestUntilKilled(run);
    EXPECT_TRUE(result.killed);
    EXPECT_EQ(result.reported, std::string(c.given) + "\n");
  }
  ::unsetenv(kProbe);
}

// A child's lines of text (why it failed) among its counts are no count.
TEST(ChildTestRunTest, TheLastNumberSkipsLinesOfText) {
  struct Case {
    char const* reported;
    int last;
  };
  for (Case const& c : {Case{"", -1}, Case{"0\n1\n2\n", 2}, Case{"0\n1\n2", 1},
                        Case{"0\n7\nchild failed: a.cc:3: no list\n", 7},
                        Case{"child failed: x\n", -1}, Case{"3\n\n12abc\n", 3}}) {
    ChildTestResult result;
    result.reported = c.reported;
    EXPECT_EQ(c.last, result.lastNumber(-1)) << c.reported;
  }
}

}  // namespace
}  // namespace Tulk

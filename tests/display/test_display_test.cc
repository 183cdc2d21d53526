// The interface tests' X server (scripts/with-test-display.sh), on a server
// of its own with no other client: every client gets its connection, whether
// clients come one after another or many at once, and however soon after
// others have left.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

namespace {

// One test program's start: it checks the display, lets go and connects
// again at once (Qt's own connection). Returns how many connections failed.
int connectTwice() {
  int failed = 0;
  for (int i = 0; i < 2; ++i) {
    xcb_connection_t* const connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) ++failed;
    xcb_disconnect(connection);
  }
  return failed;
}

// Starts `clients` processes at once, each connecting twice; after all are
// gone (the server has no client left) the next round starts. Returns the
// number of failed connections.
int runRounds(int clients, int rounds) {
  int failed = 0;
  for (int round = 0; round < rounds; ++round) {
    for (int i = 0; i < clients; ++i) {
      pid_t const child = fork();
      if (child == 0) _exit(connectTwice());
      if (child < 0) return -1;
    }
    int status = 0;
    while (wait(&status) > 0) {
      failed += WIFEXITED(status) ? WEXITSTATUS(status) : 2;
    }
  }
  return failed;
}

TEST(TestDisplayTest, EveryClientConnectsAlsoRightAfterTheLastOneLeft) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run inside scripts/with-test-display.sh";
  struct Case {
    char const* name;
    int clients;
    int rounds;
  };
  Case const cases[] = {
      {"one test program after another", 1, 100},
      {"many test programs at once", 40, 5},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(runRounds(c.clients, c.rounds), 0) << c.name;
  }
}

}  // namespace

#include "tests/support/child_test_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace Tulk {

int ChildTestResult::lastNumber(int none) const {
  int last = none;
  std::size_t begin = 0;
  for (std::size_t end; (end = reported.find('\n', begin)) != std::string::npos;
       begin = end + 1) {
    // Lines of text (a child's failure) hold no number.
    std::string const line = reported.substr(begin, end - begin);
    char* rest = nullptr;
    long const number = std::strtol(line.c_str(), &rest, 10);
    if (!line.empty() && *rest == '\0') last = static_cast<int>(number);
  }
  return last;
}

ChildTestResult runChildTestUntilKilled(ChildTestRun const& run) {
  ChildTestResult result;
  int pipe[2];
  EXPECT_EQ(0, ::pipe(pipe));
  // Out of the way of descriptor 3, which the child's end is put on.
  for (int& end : pipe) {
    int const moved = ::fcntl(end, F_DUPFD_CLOEXEC, 10);
    ::close(end);
    end = moved;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], 3);
  posix_spawn_file_actions_addclose(&actions, pipe[0]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (run.quietErrors) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

  // The given values replace this program's for the same names: getenv
  // takes the first of two.
  auto const given = [&run](std::string const& variable) {
    std::string const name = variable.substr(0, variable.find('='));
    for (std::string const& other : run.environment)
      if (other.substr(0, other.find('=')) == name) return true;
    return false;
  };
  std::vector<std::string> variables;
  for (char** variable = environ; *variable; ++variable)
    if (!given(*variable)) variables.push_back(*variable);
  variables.insert(variables.end(), run.environment.begin(), run.environment.end());
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(&variable[0]);
  envp.push_back(nullptr);
  std::string program = "/proc/self/exe";
  std::string filter = "--gtest_filter=" + run.test;
  std::string disabled = "--gtest_also_run_disabled_tests";
  char* argv[] = {&program[0], &filter[0], &disabled[0], nullptr};

  pid_t child = 0;
  EXPECT_EQ(0, posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv, envp.data()));
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe[1]);
  // Read while the child writes: a full pipe would stop it between two
  // steps, where a kill finds nothing half done.
  std::mutex mutex;
  std::condition_variable arrived;
  std::string reported;
  bool ended = false;
  std::thread reader([&] {
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;) {
      std::lock_guard<std::mutex> lock(mutex);
      reported.append(buffer, static_cast<std::size_t>(got));
      arrived.notify_all();
    }
    std::lock_guard<std::mutex> lock(mutex);
    ended = true;
    arrived.notify_all();
  });
  if (run.fromFirstReport) {
    std::unique_lock<std::mutex> lock(mutex);
    arrived.wait_for(lock, std::chrono::seconds(60), [&] { return !reported.empty() || ended; });
  }
  std::this_thread::sleep_for(run.killAfter);
  // Without a child, a kill of pid 0 would hit this program's whole group.
  if (child > 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &result.status, 0);
    result.killed = WIFSIGNALED(result.status);
  }
  reader.join();
  ::close(pipe[0]);
  result.reported = std::move(reported);
  return result;
}

}  // namespace Tulk

#include "bench/support/child_report.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace Bench {

void readChildReport(std::string const& program, std::string const& name,
                     std::string const& argument, double limitSeconds,
                     std::function<bool()> const& stillWaiting,
                     std::function<void(char const* line, double seconds)> const& onLine) {
  using Clock = std::chrono::steady_clock;
  auto const secondsSince = [](Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) std::abort();
  Clock::time_point const start = Clock::now();
  pid_t const pid = fork();
  if (pid == 0) {
    dup2(pipeEnds[1], STDOUT_FILENO);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    execl(program.c_str(), name.c_str(), argument.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeEnds[1]);
  FILE* report = fdopen(pipeEnds[0], "r");
  // Unbuffered: the wait below looks at the pipe, so no line may sit read
  // ahead in the stream's buffer (a report written right after another
  // line would otherwise wait for the child's next output).
  setvbuf(report, nullptr, _IONBF, 0);
  char line[256];
  while (true) {
    if (stillWaiting()) {
      pollfd ready{pipeEnds[0], POLLIN, 0};
      double const left = limitSeconds - secondsSince(start);
      if (left <= 0 || poll(&ready, 1, int(left * 1000)) <= 0) {
        kill(pid, SIGKILL);
        break;
      }
    }
    if (!std::fgets(line, sizeof line, report)) break;
    onLine(line, secondsSince(start));
  }
  std::fclose(report);
  int status = 0;
  waitpid(pid, &status, 0);
}

}  // namespace Bench

// The user's default browser on Linux: xdg-open, started without waiting for
// it; a detached thread reaps it so that no zombie stays behind, and tells
// of a failure it reports (no browser found or started).
#include <errno.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "core/linux/linux_platform.h"
#include "core/base/log_stream.h"

extern char** environ;

namespace Tulk {

void openInDefaultBrowser(std::string const& url, UrlOpenFailed const& failed) {
  pid_t launched = 0;
  char const* argv[] = {"xdg-open", url.c_str(), nullptr};
  int const spawnError = ::posix_spawnp(&launched, "xdg-open", nullptr, nullptr,
                                    const_cast<char* const*>(argv), environ);
  if (spawnError != 0) {
    Base::LogStream() << "cannot open the browser: xdg-open did not start";
    if (failed) failed();
    return;
  }
  std::thread([launched, failed] {
    int status = 0;
    pid_t reaped;
    while ((reaped = ::waitpid(launched, &status, 0)) < 0 && errno == EINTR) {
    }
    // xdg-open answers 3 when it finds no browser, 4 when starting one
    // failed. (A browser it runs in the foreground answers when it ends.)
    if (reaped == launched && WIFEXITED(status) && WEXITSTATUS(status) != 0) {
      Base::LogStream() << "cannot open the browser: xdg-open answered " << WEXITSTATUS(status);
      if (failed) failed();
    }
  }).detach();
}

}  // namespace Tulk

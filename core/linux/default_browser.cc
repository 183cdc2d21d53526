// The user's default browser on Linux: xdg-open, started without waiting for
// it; a detached thread reaps it so that no zombie stays behind.
#include <errno.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "core/linux/linux_platform.h"
#include "core/base/log_stream.h"

extern char** environ;

namespace Tulk {

void openInDefaultBrowser(std::string const& url) {
  pid_t launched = 0;
  char const* argv[] = {"xdg-open", url.c_str(), nullptr};
  int const failed = ::posix_spawnp(&launched, "xdg-open", nullptr, nullptr,
                                    const_cast<char* const*>(argv), environ);
  if (failed != 0) {
    Base::LogStream() << "cannot open the browser: xdg-open did not start";
    return;
  }
  std::thread([launched] {
    int status = 0;
    while (::waitpid(launched, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

}  // namespace Tulk

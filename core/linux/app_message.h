// What the application object shows in place of the song table, or above
// it: the message value of LinuxApp.
#ifndef TULK_CORE_LINUX_APP_MESSAGE_H_
#define TULK_CORE_LINUX_APP_MESSAGE_H_

#include <string>

namespace Tulk {

struct AppMessage {
  // Empty: no message, the song table shows.
  std::string text;
  // About playback (it stopped, or nothing can be heard): shown above the
  // song table, which stays usable meanwhile, rather than instead of it.
  bool aboutPlayback = false;
};

}  // namespace Tulk

#endif  // TULK_CORE_LINUX_APP_MESSAGE_H_

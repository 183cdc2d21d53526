// Test and benchmark programs that reach the platform (transfers, the
// browser) get the Linux one before main, as the program does at start-up.
#include "core/linux/linux_platform.h"

namespace {

struct LinuxPlatformInstaller {
  LinuxPlatformInstaller() { Tulk::installLinuxPlatform(); }
};

LinuxPlatformInstaller const installer;

}  // namespace

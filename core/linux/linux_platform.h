// What the Linux platform supplies to the layers below it: HTTP transfers
// (the curl downloader), the reachability of the service host, the default
// browser for web addresses, and the report of the time listened to the
// Last.fm controller.
//
// installLinuxPlatform installs them in core/contracts (downloads.h,
// url_opener.h); a program calls it once at start-up, before the first
// transfer. Calling it again is harmless.
//
// Thread safety: any thread.
#ifndef TULK_CORE_LINUX_LINUX_PLATFORM_H_
#define TULK_CORE_LINUX_LINUX_PLATFORM_H_

#include <string>

#include "core/contracts/url_opener.h"

namespace Tulk {

void installLinuxPlatform();

// Shows the address in the user's default web browser, without waiting for
// it. failed (when set) runs once, on another thread, when no browser
// could be started: xdg-open is missing or reports a failure.
void openInDefaultBrowser(std::string const& url, UrlOpenFailed const& failed);

}  // namespace Tulk

#endif  // TULK_CORE_LINUX_LINUX_PLATFORM_H_

// Opens a web address for the user (the Last.fm authorisation page, the
// contact page).
//
// By default the platform's opener runs (installed once at start-up, on
// Linux by installLinuxPlatform); the application or a test may install
// another function in its place (tests capture the address instead of
// starting a browser). The platform's opener tells when no browser could
// be started, so that the caller can show the address instead; an
// installed one never fails.
//
// Thread safety: any thread; the opener runs on the calling thread.

#ifndef TULK_CORE_CONTRACTS_URL_OPENER_H_
#define TULK_CORE_CONTRACTS_URL_OPENER_H_

#include <boost/function.hpp>
#include <string>

namespace Tulk {

typedef boost::function<void(std::string const&)> UrlOpener;
// The address could not be shown: no browser could be started. Runs at
// most once, on any thread.
typedef boost::function<void()> UrlOpenFailed;
typedef boost::function<void(std::string const&, UrlOpenFailed const&)> PlatformUrlOpener;

// Replaces the opener; an empty one restores the platform's default.
void setUrlOpener(UrlOpener const& opener);

// Hands the address to the installed opener, else to the platform, which
// runs failed when it cannot show it; without either, failed runs at once.
void openUrl(std::string const& url, UrlOpenFailed const& failed = UrlOpenFailed());

// Installs the platform's opener: shows the address in the user's default
// web browser, without waiting for it, and runs its second argument when
// that fails.
void setPlatformUrlOpener(PlatformUrlOpener const& opener);

}  // namespace Tulk

#endif  // TULK_CORE_CONTRACTS_URL_OPENER_H_

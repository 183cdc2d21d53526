// Opens a web address for the user (the Last.fm authorisation page).
//
// By default the platform's opener runs (installed once at start-up, on
// Linux by installLinuxPlatform); the application or a test may install
// another function in its place (tests capture the address instead of
// starting a browser).
//
// Thread safety: any thread; the opener runs on the calling thread.

#ifndef TULK_CORE_CONTRACTS_URL_OPENER_H_
#define TULK_CORE_CONTRACTS_URL_OPENER_H_

#include <boost/function.hpp>
#include <string>

namespace Tulk {

typedef boost::function<void(std::string const&)> UrlOpener;

// Replaces the opener; an empty one restores the platform's default.
void setUrlOpener(UrlOpener const& opener);

// Hands the address to the installed opener, else to the platform.
void openUrl(std::string const& url);

// Installs the platform's opener: shows the address in the user's default
// web browser, without waiting for it. Without one, openUrl does nothing.
void setPlatformUrlOpener(UrlOpener const& opener);

}  // namespace Tulk

#endif  // TULK_CORE_CONTRACTS_URL_OPENER_H_

// What the sign-in window does with a navigation, and how an address may be
// written to the log: the sign-in pages carry codes and tokens in their
// queries, so only the scheme, host and path are logged.
//
// Thread safety: pure functions.
#ifndef TULK_GUI_WEBLOGIN_BROWSER_WEB_NAVIGATION_POLICY_H_
#define TULK_GUI_WEBLOGIN_BROWSER_WEB_NAVIGATION_POLICY_H_

#include <string>

class QUrl;

namespace Tulk {

enum class NavigationDecision {
  Use,     // follow it, telling the delegate first
  Ignore,  // load nothing and report the page as loaded
};

// Plain HTTP to the loopback host name is where the sign-in hands its result
// back to a local program: it is not followed. Everything else is.
NavigationDecision decideNavigation(QUrl const& url);

// "scheme://host[:port]/path", without user, query or fragment.
std::string loggableAddress(QUrl const& url);

}  // namespace Tulk

#endif  // TULK_GUI_WEBLOGIN_BROWSER_WEB_NAVIGATION_POLICY_H_

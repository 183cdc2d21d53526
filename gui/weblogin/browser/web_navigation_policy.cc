#include "gui/weblogin/browser/web_navigation_policy.h"

#include <QUrl>

namespace Tulk {

NavigationDecision decideNavigation(QUrl const& url) {
  // The rule reads the address's text, as the sign-in pages write it.
  QString const text = url.toString(QUrl::FullyEncoded);
  if (text.startsWith("http://localhost", Qt::CaseInsensitive)) return NavigationDecision::Ignore;
  return NavigationDecision::Use;
}

std::string loggableAddress(QUrl const& url) {
  return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment)
      .toString(QUrl::FullyEncoded)
      .toStdString();
}

}  // namespace Tulk

// The sign-in window: a small Qt WebEngine browser in which the user signs
// in to a web service, or, for a delegate that wants it, no window at all
// and the desktop's default browser instead.
//
// A delegate that wants private cookies gets a profile of its own that is
// off the record (nothing shared with other pages or written to disk); its
// cookie store is mirrored as cookies arrive and leave, so that cookies()
// lists it, and setCookie injects into it. Every navigation is decided
// here: plain HTTP to the loopback host name is not followed (the delegate
// hears pageLoaded), anything else is announced with willNavigate first.
// Only the scheme, host and path of an address reach the log.
//
// The window (320 x 500) is made by the first show and kept, hidden, when
// the user closes it; images load only once it has been shown.
//
// Thread safety: made, driven and destroyed on the GUI thread; the delegate
// is called synchronously on it. elementValue answers from the fields the
// page reported last (see WebFieldBridge), so it can be asked while a
// navigation is being decided.
#ifndef TULK_APP_SHELL_WEB_LOGIN_WINDOW_H_
#define TULK_APP_SHELL_WEB_LOGIN_WINDOW_H_

#include <memory>
#include <string>
#include <vector>

#include <QList>
#include <QNetworkCookie>

#include <boost/shared_ptr.hpp>

#include "core/contracts/i_web_window.h"

class QWebEngineProfile;
class QWebEngineView;
class QWidget;

namespace Tulk {

class WebFieldBridge;
class WebLoginPage;

class WebLoginWindow : public IWebWindow {
 public:
  static boost::shared_ptr<IWebWindow> create(
      boost::shared_ptr<IWebWindowDelegate> const& delegate);

  explicit WebLoginWindow(boost::shared_ptr<IWebWindowDelegate> const& delegate);
  ~WebLoginWindow() override;

  void setUserAgent(std::string const& agent) override;
  std::string currentUrl() override { return _lastUrl; }
  std::string title() override;
  std::vector<WebCookie> cookies() override;
  void loadUrl(std::string const& url) override;
  void setCookie(WebCookie const& cookie) override;
  void show(std::string const& title) override;
  bool isVisible() override;
  std::string elementValue(std::string const& id) override;

  // For tests: the window once shown, and the page.
  QWidget* window() const { return _window.get(); }
  WebLoginPage* page() const { return _page; }

  // The cookie as the core sees it: its text properties only.
  static WebCookie webCookie(QNetworkCookie const& cookie);
  static QNetworkCookie networkCookie(WebCookie const& cookie);

 private:
  bool navigationRequested(class QUrl const& url);
  void cookieAdded(QNetworkCookie const& cookie);
  void cookieRemoved(QNetworkCookie const& cookie);

  std::string _lastUrl;
  bool _externalBrowser = false;
  QWebEngineProfile* _profile = nullptr;  // ours when private
  bool _ownsProfile = false;
  WebLoginPage* _page = nullptr;
  WebFieldBridge* _fields = nullptr;  // owned by the page
  std::unique_ptr<QWidget> _window;
  QWebEngineView* _view = nullptr;
  QList<QNetworkCookie> _cookies;
};

}  // namespace Tulk

#endif  // TULK_APP_SHELL_WEB_LOGIN_WINDOW_H_

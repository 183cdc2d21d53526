// The sign-in window: a small web browser in which the user signs in to a
// web service, or, for a delegate that wants it, no window at all and the
// desktop's default browser instead.
//
// The browser runs in a process of its own (tulk-web-login, see
// WebHelperProcess), so that the program neither links nor loads the web
// engine. This object speaks to it over a pipe and keeps a mirror of what
// it reported (the address last decided on, the title, the cookies, the
// form fields, whether the window shows), from which every question is
// answered at once; nothing waits for the other process. The delegate is
// told of navigations, loads and failures as their reports arrive, in the
// order the browser saw them.
//
// A delegate that wants private cookies gets a cookie store of the
// browser's own that is off the record; setCookie puts a cookie into the
// mirror at once and sends it there. In the browser, plain HTTP to the
// loopback host name is not followed (the delegate hears pageLoaded),
// anything else is announced with willNavigate first; only the scheme,
// host and path of an address reach the log.
//
// When the browser's process cannot start, crashes or is killed, the
// delegate hears loadFailed once, and again for every later loadUrl: a
// sign-in waiting for its page always comes to an end.
//
// Thread safety: made, driven and destroyed on the GUI thread; the delegate
// is called on it, from the event loop.
#ifndef TULK_GUI_WEBLOGIN_WEB_LOGIN_WINDOW_H_
#define TULK_GUI_WEBLOGIN_WEB_LOGIN_WINDOW_H_

#include <map>
#include <string>
#include <vector>

#include <QString>

#include <boost/shared_ptr.hpp>

#include "gui/common/alive_guard.h"
#include "gui/weblogin/web_helper_process.h"
#include "core/contracts/i_web_window.h"

namespace Tulk {

class WebLoginWindow : public IWebWindow {
 public:
  // A window whose browser runs in program; by default the warm process
  // started with the program when there is one, else a new process of
  // WebHelperProcess::defaultProgram().
  static boost::shared_ptr<IWebWindow> create(
      boost::shared_ptr<IWebWindowDelegate> const& delegate, QString const& program = QString());

  WebLoginWindow(boost::shared_ptr<IWebWindowDelegate> const& delegate, QString const& program);
  ~WebLoginWindow() override;

  void setUserAgent(std::string const& agent) override;
  std::string currentUrl() override { return _currentUrl; }
  std::string title() override { return _title; }
  std::vector<WebCookie> cookies() override;
  void loadUrl(std::string const& url) override;
  void setCookie(WebCookie const& cookie) override;
  void show(std::string const& title) override;
  bool isVisible() override { return _visible; }
  std::string elementValue(std::string const& id) override;

  // For tests: runs a script in the page (filling a form as a user would),
  // and the browser's process (0 when there is none).
  void runScript(std::string const& script);
  qint64 processId() const;

 private:
  void received(WebMessage const& message);
  void helperEnded(QString const& reason);
  void rememberCookie(WebCookie const& cookie);
  void forgetCookie(WebCookie const& cookie);

  bool _externalBrowser = false;
  bool _privateCookies = false;
  WebHelperProcess::Handle _helper;
  bool _helperEnded = false;
  std::string _endReason;
  std::string _currentUrl;
  std::string _title;
  bool _visible = false;
  std::vector<WebCookie> _cookies;
  std::map<std::string, std::string> _fields;
  // A failure posted to the event loop must not reach a delegate whose
  // window is gone.
  AliveGuard _guard;
};

}  // namespace Tulk

#endif  // TULK_GUI_WEBLOGIN_WEB_LOGIN_WINDOW_H_

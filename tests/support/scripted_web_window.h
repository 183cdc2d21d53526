// A web window double for sign-ins: an HTTP client with a cookie jar that
// loads pages from a stand-in server and, once shown, plays the user: it
// types the scripted address into the login form's "Email" field, the
// password into "Passwd", and submits, or closes the window.
//
// A ScriptedBrowser makes the windows (install its factory in FakeApp) and
// counts what they did across all of them.
//
// Thread safety: windows are made and driven on the main thread, like real
// ones; page loads run there too and report through the main queue. The
// browser's counters and script may be read and changed from any thread.
#ifndef TULK_TESTS_SUPPORT_SCRIPTED_WEB_WINDOW_H_
#define TULK_TESTS_SUPPORT_SCRIPTED_WEB_WINDOW_H_

#include <map>
#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>

#include "core/contracts/i_web_window.h"
#include "tests/support/fake_app.h"

namespace Tulk {

class ScriptedBrowser : public boost::enable_shared_from_this<ScriptedBrowser> {
 public:
  // What the user does when a login form shows.
  enum Action { SignIn, Close, Wait };

  struct Script {
    Action action = SignIn;
    std::string email;
    std::string password;
  };

  explicit ScriptedBrowser(Script const& script) : _script(script) {}

  FakeApp::WebWindowFactory factory();

  Script script() const;
  void setScript(Script const& script);
  // Windows shown (each with its title), windows made, loads that failed.
  std::vector<std::string> shownTitles() const;
  int windowsMade() const;
  // Closes every visible window as the user would.
  void closeVisibleWindows();
  // Lets the user act again (by the current script) in every visible
  // window; main thread.
  void actInVisibleWindows();

  void noteShown(std::string const& title);

 private:
  mutable boost::mutex _mutex;
  Script _script;
  std::vector<std::string> _shownTitles;
  int _windowsMade = 0;
  std::vector<boost::weak_ptr<class ScriptedWebWindow>> _windows;
};

class ScriptedWebWindow : public IWebWindow,
                          public boost::enable_shared_from_this<ScriptedWebWindow> {
 public:
  ScriptedWebWindow(boost::shared_ptr<IWebWindowDelegate> const& delegate,
                    boost::shared_ptr<ScriptedBrowser> const& browser);

  void setUserAgent(std::string const& agent) override { _userAgent = agent; }
  std::string currentUrl() override { return _url; }
  std::string title() override;
  std::vector<WebCookie> cookies() override { return _jar; }
  void loadUrl(std::string const& url) override;
  void setCookie(WebCookie const& cookie) override;
  void show(std::string const& title) override;
  bool isVisible() override { return _visible; }
  std::string elementValue(std::string const& id) override;

  void close() { _visible = false; }
  void actAgain() {
    _acted = false;
    actOnPage();
  }

 private:
  // GET (or POST with a form body) on the main thread; then the delegate
  // hears of it through the main queue.
  void fetch(std::string const& url, std::string const& form);
  void actOnPage();
  void takeCookies(std::vector<std::string> const& setCookies);
  std::string cookieHeader() const;

  boost::shared_ptr<ScriptedBrowser> _browser;
  std::string _userAgent;
  std::string _url;
  std::string _page;
  std::vector<WebCookie> _jar;
  std::map<std::string, std::string> _typed;
  bool _visible = false;
  bool _acted = false;
};

}  // namespace Tulk

#endif  // TULK_TESTS_SUPPORT_SCRIPTED_WEB_WINDOW_H_

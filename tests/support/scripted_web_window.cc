/*
 * Plays the part of a browser at sign-in: a window fetches pages over real HTTP, keeps their
 * cookies and, once it is visible and shows the login form, closes or submits the form as the
 * browser's shared script says. Control runs from loadUrl through fetch to a queued task that
 * tells the delegate and calls actOnPage, which may queue a sign-in that fetches again. Fetching
 * blocks its caller, while load results and scripted actions run as tasks of the main executor.
 * The browser's mutex guards the script, the shown titles and the list of windows.
 */
#include "tests/support/scripted_web_window.h"

#include <httplib.h>

#include <boost/make_shared.hpp>
#include <boost/thread/lock_guard.hpp>

#include "core/base/default_executor.h"

namespace Tulk {

namespace {

bool hasLoginForm(std::string const& page) {
  return page.find("id=\"Email\"") != std::string::npos;
}

// "http://host:port/path" into the base and the path.
void splitUrl(std::string const& url, std::string* base, std::string* path) {
  // The search for the path starts behind "://", or its slashes would be taken for the path. A URL
  // without a path gets "/", and a query stays part of the path.
  std::string::size_type const scheme = url.find("://");
  std::string::size_type const slash =
      url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  *base = slash == std::string::npos ? url : url.substr(0, slash);
  *path = slash == std::string::npos ? "/" : url.substr(slash);
}

std::string formEncode(std::string const& text) {
  return httplib::detail::encode_query_param(text);
}

}  // namespace

FakeApp::WebWindowFactory ScriptedBrowser::factory() {
  // The factory shares ownership of the browser, so the browser lives at least as long as the
  // factory. It must already be held by a shared_ptr when this is called.
  boost::shared_ptr<ScriptedBrowser> self = shared_from_this();
  return [self](boost::shared_ptr<IWebWindowDelegate> const& delegate) {
    boost::shared_ptr<ScriptedWebWindow> window =
        boost::make_shared<ScriptedWebWindow>(delegate, self);
    boost::lock_guard<boost::mutex> lock(self->_mutex);
    ++self->_windowsMade;
    self->_windows.push_back(window);
    return boost::shared_ptr<IWebWindow>(window);
  };
}

ScriptedBrowser::Script ScriptedBrowser::script() const {
  boost::lock_guard<boost::mutex> lock(_mutex);
  return _script;
}

void ScriptedBrowser::setScript(Script const& script) {
  boost::lock_guard<boost::mutex> lock(_mutex);
  _script = script;
}

std::vector<std::string> ScriptedBrowser::shownTitles() const {
  boost::lock_guard<boost::mutex> lock(_mutex);
  return _shownTitles;
}

int ScriptedBrowser::windowsMade() const {
  boost::lock_guard<boost::mutex> lock(_mutex);
  return _windowsMade;
}

void ScriptedBrowser::noteShown(std::string const& title) {
  boost::lock_guard<boost::mutex> lock(_mutex);
  _shownTitles.push_back(title);
}

void ScriptedBrowser::closeVisibleWindows() {
  // The list is copied so that the mutex is free while windows are closed; a window that calls
  // back into the browser would otherwise deadlock. Windows already destroyed are skipped, since
  // only weak pointers are kept.
  std::vector<boost::weak_ptr<ScriptedWebWindow>> windows;
  {
    boost::lock_guard<boost::mutex> lock(_mutex);
    windows = _windows;
  }
  for (auto const& weak : windows)
    if (boost::shared_ptr<ScriptedWebWindow> window = weak.lock()) window->close();
}

void ScriptedBrowser::actInVisibleWindows() {
  std::vector<boost::weak_ptr<ScriptedWebWindow>> windows;
  {
    boost::lock_guard<boost::mutex> lock(_mutex);
    windows = _windows;
  }
  for (auto const& weak : windows)
    if (boost::shared_ptr<ScriptedWebWindow> window = weak.lock())
      if (window->isVisible()) window->actAgain();
}

ScriptedWebWindow::ScriptedWebWindow(boost::shared_ptr<IWebWindowDelegate> const& delegate,
                                     boost::shared_ptr<ScriptedBrowser> const& browser)
    : IWebWindow(delegate), _browser(browser) {}

std::string ScriptedWebWindow::title() {
  std::string::size_type const start = _page.find("<title>");
  std::string::size_type const end = _page.find("</title>");
  if (start == std::string::npos || end == std::string::npos) return std::string();
  // 7 is the length of "<title>".
  return _page.substr(start + 7, end - start - 7);
}

// Cookies are told apart by name alone: a second one of the same name replaces the first, even
// with another domain or path.
void ScriptedWebWindow::setCookie(WebCookie const& cookie) {
  for (auto it = _jar.begin(); it != _jar.end(); ++it) {
    if (it->name() == cookie.name()) {
      *it = cookie;
      return;
    }
  }
  _jar.push_back(cookie);
}

std::string ScriptedWebWindow::elementValue(std::string const& id) {
  auto typed = _typed.find(id);
  return typed == _typed.end() ? std::string() : typed->second;
}

void ScriptedWebWindow::show(std::string const& title) {
  // Must be set before actOnPage, which does nothing for a hidden window. This call covers a page
  // that was loaded before the window was shown.
  _visible = true;
  _browser->noteShown(title);
  actOnPage();
}

void ScriptedWebWindow::loadUrl(std::string const& url) { fetch(url, std::string()); }

std::string ScriptedWebWindow::cookieHeader() const {
  std::string header;
  for (WebCookie const& cookie : _jar) {
    if (!header.empty()) header += "; ";
    header += cookie.name() + "=" + cookie.value();
  }
  return header;
}

void ScriptedWebWindow::takeCookies(std::vector<std::string> const& setCookies) {
  for (std::string const& line : setCookies) {
    std::map<std::string, std::string> properties;
    std::string::size_type start = 0;
    bool first = true;
    // Splits at semicolons, and each part at its first equals sign: "SID=a=b; Path=/; Secure"
    // gives Name "SID", Value "a=b" and Path "/", with Secure ignored. The first part is always
    // the cookie itself, so a cookie named "Path" is not mistaken for the attribute.
    while (start <= line.size()) {
      std::string::size_type end = line.find(';', start);
      std::string part = line.substr(start, end == std::string::npos ? std::string::npos
                                                                     : end - start);
      while (!part.empty() && part[0] == ' ') part.erase(0, 1);
      std::string::size_type const equals = part.find('=');
      std::string const name = part.substr(0, equals);
      std::string const value = equals == std::string::npos ? "" : part.substr(equals + 1);
      if (first) {
        properties["Name"] = name;
        properties["Value"] = value;
        first = false;
      } else if (name == "Domain") {
        properties["Domain"] = value;
      } else if (name == "Path") {
        properties["Path"] = value;
      }
      if (end == std::string::npos) break;
      start = end + 1;
    }
    setCookie(WebCookie(properties));
  }
}

void ScriptedWebWindow::fetch(std::string const& url, std::string const& form) {
  _url = url;
  // Queued tasks hold the window weakly: they neither keep it alive nor report to its delegate
  // once it is gone.
  boost::weak_ptr<ScriptedWebWindow> weak = shared_from_this();
  std::string base, path;
  splitUrl(url, &base, &path);
  httplib::Client client(base);
  client.set_connection_timeout(5);
  client.set_read_timeout(30);
  httplib::Headers headers = {{"User-Agent", _userAgent}, {"Cookie", cookieHeader()}};
  // An empty form means GET, anything else a POST.
  httplib::Result result =
      form.empty() ? client.Get(path, headers)
                   : client.Post(path, headers, form, "application/x-www-form-urlencoded");
  // Any status but 200 is a failure, redirects included. The previous page and cookies then stay,
  // though _url is already the new one.
  if (!result || result->status != 200) {
    std::string const message =
        result ? "status " + std::to_string(result->status) : "could not connect";
    Base::MainExecutor::instance().addTask([weak, message] {
      if (boost::shared_ptr<ScriptedWebWindow> window = weak.lock())
        window->_delegate->loadFailed(message);
    });
    return;
  }
  std::vector<std::string> setCookies;
  for (auto const& header : result->headers)
    if (header.first == "Set-Cookie") setCookies.push_back(header.second);
  // Cookies and page are in place before the task is queued, so the delegate finds them when
  // pageLoaded runs.
  takeCookies(setCookies);
  _page = result->body;
  // Each loaded page may be acted on once, so a login form that comes back after a sign-in is
  // filled in again.
  _acted = false;
  Base::MainExecutor::instance().addTask([weak] {
    boost::shared_ptr<ScriptedWebWindow> window = weak.lock();
    if (!window) return;
    // The delegate hears first and may show the window in response. If that already acted on the
    // page, _acted turns the next call into a no-op.
    window->_delegate->pageLoaded();
    window->actOnPage();
  });
}

void ScriptedWebWindow::actOnPage() {
  if (!_visible || _acted || !hasLoginForm(_page)) return;
  _acted = true;
  ScriptedBrowser::Script const script = _browser->script();
  boost::weak_ptr<ScriptedWebWindow> weak = shared_from_this();
  if (script.action == ScriptedBrowser::Close) {
    Base::MainExecutor::instance().addTask([weak] {
      if (boost::shared_ptr<ScriptedWebWindow> window = weak.lock()) window->close();
    });
  } else if (script.action == ScriptedBrowser::SignIn) {
    Base::MainExecutor::instance().addTask([weak, script] {
      boost::shared_ptr<ScriptedWebWindow> window = weak.lock();
      // Checked again because the window may have been hidden or destroyed while the task was
      // waiting.
      if (!window || !window->_visible) return;
      // Filled in before willNavigate so that the delegate can read both fields through
      // elementValue during that call.
      window->_typed["Email"] = script.email;
      window->_typed["Passwd"] = script.password;
      std::string base, path;
      splitUrl(window->_url, &base, &path);
      window->_delegate->willNavigate();
      // Posts to /signin on the current page's host, whatever action the form names. Encoding
      // keeps a "&" or "=" in the password from splitting the field: "a&b" is sent as "a%26b".
      window->fetch(base + "/signin", "Email=" + formEncode(script.email) +
                                          "&Passwd=" + formEncode(script.password));
    });
  }
}

}  // namespace Tulk

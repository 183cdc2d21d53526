#include "core/googleplay/google_music_connection.h"

#include <boost/thread/locks.hpp>
#include <chrono>
#include <iostream>
#include <set>
#include <thread>

#include "core/contracts/i_app.h"
#include "core/base/background_executor.h"
#include "core/base/default_executor.h"
#include "core/base/encoding.h"
#include "core/googleplay/google_music_settings.h"
#include "core/googleplay/service_answer.h"
#include "core/googleplay/wall_clock.h"
#include "core/contracts/downloads.h"
#include "core/model/account_name.h"

namespace Tulk {

namespace {

std::string const kAddToPlaylist = "addtoplaylist";
std::string const kTokenCookie = "xt";
std::int64_t const kSignInLifetimeNanos = 3600LL * 1000 * 1000 * 1000;
int const kNotSignedInStatus = 401;

// Replaces every backslash-slash pair by a slash, searching again from the
// start after each replacement, as the service expects its bodies.
void unescapeSlashes(std::string& text) {
  std::string::size_type at;
  while ((at = text.find("\\/")) != std::string::npos) text.replace(at, 2, "/");
}

}  // namespace

std::string const GoogleMusicConnection::kSignInUserAgent =
    "Mozilla/5.0 (iPhone; U; CPU iPhone OS 4_0 like Mac OS X; en-us) "
    "AppleWebKit/532.9 (KHTML, like Gecko) Version/4.0.5 Mobile/8A293 "
    "Safari/6531.22.7";

GoogleMusicConnection::GoogleMusicConnection() {}

boost::shared_ptr<GoogleMusicConnection> GoogleMusicConnection::create() {
  return boost::shared_ptr<GoogleMusicConnection>(new GoogleMusicConnection);
}

bool GoogleMusicConnection::isJsArrayMethod(std::string const& name) {
  static std::set<std::string> const* const names = new std::set<std::string>{
      "getmixentries",       "search",           "fetchartist",
      "fetchalbum",          "addsongstolocker", "radio/fetchradiofeed",
      "radio/loadradio",     "radio/createstation",
      "radio/deletestation", "createplaylist",   kAddToPlaylist,
      "editplaylist",        "loadsharedplaylist", "getephemthumbsup",
      "explore/loadexplore"};
  return names->count(name) != 0;
}

void GoogleMusicConnection::setCookies(std::vector<WebCookie> const& cookies) {
  boost::lock_guard<boost::mutex> lock(_cookieMutex);
  _cookies = cookies;
}

WebCookie GoogleMusicConnection::cookieNamed(std::string const& name) {
  boost::lock_guard<boost::mutex> lock(_cookieMutex);
  for (WebCookie const& cookie : _cookies)
    if (cookie.name() == name) return cookie;
  return WebCookie();
}

void GoogleMusicConnection::setUserName(std::string const& name) {
  boost::lock_guard<boost::mutex> lock(_cookieMutex);
  _userName = name;
}

std::string GoogleMusicConnection::userName() const {
  boost::lock_guard<boost::mutex> lock(_cookieMutex);
  return _userName;
}

void GoogleMusicConnection::setUserAgent(std::string const& userAgent) {
  boost::lock_guard<boost::mutex> lock(_cookieMutex);
  _userAgent = userAgent;
}

std::map<std::string, std::string> GoogleMusicConnection::headers() {
  if (_loginState == 3 && !_abandoned) {
    // Other request threads wait here and then find the renewed expiry.
    boost::lock_guard<boost::mutex> relogin(_reloginMutex);
    if (_expiry < wallClockNanos()) {
      std::cout << "timeout reached" << std::endl;
      CookieMaps current;
      std::vector<WebCookie> before;
      {
        boost::lock_guard<boost::mutex> lock(_cookieMutex);
        before = _cookies;
        for (WebCookie const& cookie : _cookies)
          current.push_back(cookie.properties());
      }
      std::string const account = userName();
      loginWithCookies(current);
      // Completed on the page as another account, it renews nothing: this
      // account's requests, its store and its edits must not go out under
      // that sign-in. The old sign-in stays ended until the user signs in
      // again.
      if (!sameAccount(userName(), account)) {
        std::cout << "sign-in renewed as another account: not taken" << std::endl;
        setCookies(before);
        setUserName(account);
        _loginState = 0;
      }
    }
  }
  GoogleMusicSettings const settings = currentGoogleMusicSettings();
  std::map<std::string, std::string> headers;
  boost::lock_guard<boost::mutex> lock(_cookieMutex);
  headers["Pragma"] = "no-cache";
  headers["User-Agent"] = _userAgent;
  headers["Host"] = settings.musicHost;
  headers["Accept-Encoding"] = "identity";
  headers["Cookie"] = WebCookie::cookieHeader(_cookies, settings.cookieDomain);
  return headers;
}

std::string GoogleMusicConnection::serviceUrl(std::string const& name) {
  std::string url = currentGoogleMusicSettings().serviceHost +
                    "/music/services/" + name + "?u=0&xt=" +
                    cookieNamed("xt").value();
  if (isJsArrayMethod(name) && name != kAddToPlaylist) url += "&format=jsarray";
  return url;
}

std::string GoogleMusicConnection::loggableUrl(std::string const& url) {
  std::string logged = url;
  std::string::size_type const query = logged.find('?');
  if (query == std::string::npos) return logged;
  for (std::string::size_type at = query; at != std::string::npos;
       at = logged.find('&', at + 1)) {
    if (logged.compare(at + 1, 3, "xt=") != 0) continue;
    std::string::size_type const value = at + 4;
    std::string::size_type const end = logged.find('&', value);
    if (end == value || value == logged.size()) continue;  // no token to hide
    logged.replace(value, (end == std::string::npos ? logged.size() : end) - value,
                   "...");
  }
  return logged;
}

namespace {
thread_local int t_lastCallFailure = 0;
}  // namespace

int GoogleMusicConnection::lastCallFailure() { return t_lastCallFailure; }

boost::shared_ptr<Json::Value> GoogleMusicConnection::call(
    std::string const& name, Json::Value const& params) {
  t_lastCallFailure = 1;
  // The token in the URL is the one current before any re-sign-in that
  // fetching the headers may cause.
  std::string url = serviceUrl(name);
  std::map<std::string, std::string> headers = this->headers();
  bool const jsArray = isJsArrayMethod(name);
  std::string body;

  if (params.isString()) {
    url += "&" + params.asString();
  } else {
    Json::FastWriter writer;
    std::string text = writer.write(params);
    unescapeSlashes(text);
    if (jsArray && name != kAddToPlaylist)
      body = text;
    else
      body = "json=" + urlEncode(text);
    headers["Content-Type"] = "application/x-www-form-urlencoded";
  }

  std::cout << "send request: " << loggableUrl(url) << std::endl;

  boost::shared_ptr<IDownloader> transfer =
      createDownloader(url, headers, "POST", body, kServiceAnswerLimit);
  transfer->waitFinished();
  // An interrupted wait returns unfinished: that is no answer either.
  if (!transfer->isFinished() || transfer->hasFailed()) {
    std::cout << "no data" << std::endl;
    t_lastCallFailure = transfer->isFinished() ? transfer->hasFailed() : 1;
    // The service's word that the request was not signed in (the sign-in
    // ended before its hour): the next request signs in again first.
    if (t_lastCallFailure == kNotSignedInStatus && _loginState == 3) _expiry = 0;
    return boost::shared_ptr<Json::Value>();
  }

  std::string text;
  transfer->access(0, [&text](char const* bytes, int count) {
    text.assign(bytes, static_cast<std::size_t>(count));
  });
  boost::shared_ptr<Json::Value> answer = readServiceAnswer(text, jsArray);
  t_lastCallFailure = answer ? 0 : -1;
  return answer;
}

bool GoogleMusicConnection::loginWithCookies(CookieMaps cookies) {
  CookieMaps injected;
  for (auto const& cookie : cookies) {
    auto name = cookie.find("Name");
    if (name != cookie.end() && name->second == kTokenCookie) continue;
    injected.push_back(cookie);
  }
  {
    boost::lock_guard<boost::mutex> lock(_cookieMutex);
    if (_userName.empty()) _userName = "unknown";
  }
  _loginState = 1;
  boost::shared_ptr<GoogleMusicConnection> self = shared_from_this();
  {
    boost::unique_lock<boost::mutex> lock(_loginMutex);
    // Checked under the lock that abandonSignIn takes: an attempt either
    // starts before it, and is ended by it, or not at all.
    if (_abandoned) {
      _loginState = 0;
      return false;
    }
    _loginDone = false;
    // Posted under the lock, so the end of the attempt cannot be missed.
    Base::MainExecutor::instance().addTask(
        [self, injected] { self->openWindow(injected); });
    while (!_loginDone) _loginCondition.wait(lock);
  }
  std::cout << "loginstate: " << _loginState << std::endl;
  Base::MainExecutor::instance().addTask([self] { self->_webWindow.reset(); });
  return _loginState == 3;
}

bool GoogleMusicConnection::loginWithCookieJson(Json::Value const& cookies) {
  return loginWithCookies(readCookieDocument(cookies));
}

void GoogleMusicConnection::openWindow(CookieMaps const& cookies) {
  _webWindow.reset();
  boost::shared_ptr<IApp> app = IApp::instance();
  if (!app) {
    loadFailed("no application");
    return;
  }
  _webWindow = app->createWebWindow(shared_from_this());
  if (!_webWindow) {
    loadFailed("no web window");
    return;
  }
  setUserAgent(kSignInUserAgent);
  _webWindow->setUserAgent(kSignInUserAgent);
  for (auto const& cookie : cookies) _webWindow->setCookie(WebCookie(cookie));
  _webWindow->loadUrl(currentGoogleMusicSettings().signInPage);
}

void GoogleMusicConnection::pageLoaded() {
  if (!_webWindow) return;
  int const state = _loginState;
  if (state == 1) {
    bool hasToken = false;
    for (WebCookie const& cookie : _webWindow->cookies())
      if (cookie.name() == kTokenCookie) hasToken = true;
    _loginState = 2;
    if (!hasToken) _webWindow->show("Authentication");
    finishLogin();
  } else if (state == 2) {
    finishLogin();
  }
}

void GoogleMusicConnection::finishLogin() {
  {
    boost::lock_guard<boost::mutex> lock(_loginMutex);
    if (_loginDone) {
      std::cout << "login process over." << std::endl;
      return;
    }
  }
  if (_webWindow) setCookies(_webWindow->cookies());
  if (cookieNamed(kTokenCookie).isValid()) {
    _loginState = 3;
    _expiry = wallClockNanos() + kSignInLifetimeNanos;
  } else if (_webWindow && _webWindow->isVisible()) {
    boost::shared_ptr<GoogleMusicConnection> self = shared_from_this();
    Base::BackgroundExecutor::instance().addTask([self] {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      Base::MainExecutor::instance().addTask([self] { self->finishLogin(); });
    });
    return;
  } else {
    _loginState = 0;
  }
  endAttempt();
}

void GoogleMusicConnection::handOverSignIn(GoogleMusicConnection& to) {
  // Signed out before the cookies go. The expiry stays: a request that
  // found the sign-in live a moment ago then starts no renewal without
  // them.
  int const state = _loginState.exchange(0);
  std::vector<WebCookie> cookies;
  std::string agent, name;
  {
    boost::lock_guard<boost::mutex> lock(_cookieMutex);
    cookies.swap(_cookies);
    agent = _userAgent;
    name = _userName;
  }
  {
    boost::lock_guard<boost::mutex> lock(to._cookieMutex);
    to._cookies = cookies;
    to._userAgent = agent;
    to._userName = name;
  }
  to._expiry = _expiry.load();
  to._loginState = state;
}

void GoogleMusicConnection::abandonSignIn() {
  {
    boost::lock_guard<boost::mutex> lock(_loginMutex);
    _abandoned = true;
    if (_loginDone) return;
  }
  _loginState = 0;
  endAttempt();
}

void GoogleMusicConnection::endAttempt() {
  boost::lock_guard<boost::mutex> lock(_loginMutex);
  _loginDone = true;
  _loginCondition.notify_all();
}

void GoogleMusicConnection::loadFailed(std::string const&) {
  {
    // A failure reported after the attempt ended (a late load of the closing
    // window) must not undo a sign-in: state 0 would stop the renewal.
    boost::lock_guard<boost::mutex> lock(_loginMutex);
    if (_loginDone) return;
  }
  _loginState = 0;
  endAttempt();
}

void GoogleMusicConnection::willNavigate() {
  if (!_webWindow) return;
  std::string const email = _webWindow->elementValue("Email");
  // The same address typed in another letter case is the same account,
  // and keeps the name its store and edits go by.
  boost::lock_guard<boost::mutex> lock(_cookieMutex);
  if (!email.empty() && !sameAccount(email, _userName)) _userName = email;
}

}  // namespace Tulk

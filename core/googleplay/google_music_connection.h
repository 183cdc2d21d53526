// One account's channel to the music service's web API: it keeps the
// account's cookies and sends one service method call at a time, waiting
// for the whole answer, patching array-format answers into JSON and parsing
// them.
//
// The hosts and the cookie domain come from currentGoogleMusicSettings() at
// each request. The cookies come from a web sign-in: the service's start
// page is loaded in a hidden web window holding the stored cookies; when they
// still work the page sets the token cookie "xt" and the attempt ends by
// itself, otherwise the window shows the service's login pages. A sign-in
// lasts an hour, or until the service answers a request with 401 (not
// signed in); the first request after that signs in again.
//
// Thread safety: call, headers, serviceUrl and cookieNamed may run on
// several threads at once (each call has its own transfer); the cookie list,
// the user agent and the account name are guarded by a mutex held only
// while they are copied or replaced. call and headers block, so never call them on the main
// thread. loginWithCookies blocks until the attempt is over and must not run
// on the main thread; one attempt runs at a time. The web window callbacks
// and finishLogin run on the main thread.

#ifndef TULK_CORE_GOOGLEPLAY_GOOGLE_MUSIC_CONNECTION_H_
#define TULK_CORE_GOOGLEPLAY_GOOGLE_MUSIC_CONNECTION_H_

#include <json/json.h>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/contracts/i_web_window.h"
#include "core/contracts/web_cookie.h"

namespace Tulk {

class GoogleMusicConnection
    : public IWebWindowDelegate,
      public boost::enable_shared_from_this<GoogleMusicConnection> {
 public:
  typedef std::vector<std::map<std::string, std::string>> CookieMaps;

  static std::string const kSignInUserAgent;

  static boost::shared_ptr<GoogleMusicConnection> create();
  virtual ~GoogleMusicConnection() {}

  // "Pragma", "User-Agent", "Host", "Accept-Encoding" and "Cookie" (the
  // cookies of the cookie domain, present even when empty). When the hour of
  // the sign-in is over, first signs in again with the current cookies.
  std::map<std::string, std::string> headers();

  // Sends the method and returns its parsed answer; empty on any failure.
  // A JSON string parameter travels in the URL after "&"; anything else is
  // the body: raw JSON for array-format methods, "json=" and the encoded
  // JSON otherwise.
  boost::shared_ptr<Json::Value> call(std::string const& name,
                                      Json::Value const& params);
  // How the calling thread's last call ended: 0 with an answer, else the
  // HTTP status it failed with, 1 when no answer came (no connection, no
  // answer in time, interrupted), or -1 for an answer that could not be
  // read.
  static int lastCallFailure();

  // serviceHost + "/music/services/" + name + "?u=0&xt=" + the "xt" token,
  // and "&format=jsarray" for array-format methods but "addtoplaylist".
  std::string serviceUrl(std::string const& name);

  // One of the 15 methods the service answers in its array notation.
  static bool isJsArrayMethod(std::string const& name);

  // The cookie list itself. Replace it only while no request runs; other
  // threads read it through copies.
  std::vector<WebCookie>& cookies() { return _cookies; }
  // Replaces the list; safe while requests run.
  void setCookies(std::vector<WebCookie> const& cookies);
  // The first cookie with that name, or an empty (invalid) cookie.
  WebCookie cookieNamed(std::string const& name);

  void setUserName(std::string const& name);
  // The account name; a copy, as a sign-in on the main thread may change it.
  std::string userName() const;
  void setUserAgent(std::string const& userAgent);

  // One whole sign-in attempt with these cookies (a stored "xt" is left
  // out: the token must come from the service); true when it ended signed
  // in.
  bool loginWithCookies(CookieMaps cookies);
  // The same from a cookie document's JSON; anything but an array gives no
  // cookies.
  bool loginWithCookieJson(Json::Value const& cookies);
  // Ends the attempt, or re-checks in a second while the window is visible.
  void finishLogin();
  // Moves the sign-in (cookies, user agent, state and expiry; the account
  // name is copied) to the other connection, which no request uses yet.
  // This one is left signed out without cookies: nothing sent through it
  // from now on goes out under that sign-in. Not during an attempt.
  void handOverSignIn(GoogleMusicConnection& to);
  // For a connection whose session is taken away: an attempt under way
  // ends now, not signed in (a renewal's page that nobody completes would
  // keep its request, and the request the account's store, for ever), and
  // no later request or login starts another. A request already sent gets
  // its answer. Any thread.
  void abandonSignIn();
  // 0 not signed in, 1 start page loading, 2 the user may be signing in,
  // 3 signed in.
  int loginState() const { return _loginState; }
  // State 3: requests carry the account's cookies and token.
  bool isSignedIn() const { return _loginState == 3; }
  // Wall-clock nanoseconds after which the sign-in counts as expired.
  std::int64_t expiry() const { return _expiry; }

  void loadFailed(std::string const& message) override;
  void pageLoaded() override;
  void willNavigate() override;
  bool wantsPrivateCookies() override { return true; }
  bool wantsExternalBrowser() override { return false; }

  // The URL as the log shows it: the token's value is replaced, since it
  // authorises requests of the account.
  static std::string loggableUrl(std::string const& url);

 protected:
  GoogleMusicConnection();

 private:
  std::string _userAgent;
  std::vector<WebCookie> _cookies;
  std::string _userName;
  // Guards _cookies, _userAgent and _userName against the sign-in
  // replacing them.
  mutable boost::mutex _cookieMutex;

  void openWindow(CookieMaps const& cookies);
  void endAttempt();

  std::atomic<int> _loginState{0};
  std::atomic<bool> _abandoned{false};
  boost::mutex _loginMutex;
  // True while no attempt runs.
  bool _loginDone = true;
  boost::condition_variable _loginCondition;
  boost::shared_ptr<IWebWindow> _webWindow;
  std::atomic<std::int64_t> _expiry{0};
  boost::mutex _reloginMutex;
};

}  // namespace Tulk

#endif  // TULK_CORE_GOOGLEPLAY_GOOGLE_MUSIC_CONNECTION_H_

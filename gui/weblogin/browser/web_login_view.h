// The sign-in window's browser, in the sign-in process: a Qt WebEngine page
// and, once shown, its window. Everything it observes goes to a listener,
// in the order it happens.
//
// With private cookies the profile is its own and off the record (nothing
// shared with other pages or written to disk); otherwise the engine's
// default profile. Every navigation is decided here: plain HTTP to the
// loopback host name is not followed (the listener hears it as ignored),
// anything else is followed. Only the scheme, host and path of an address
// reach the log. A load that was cancelled (replaced by another navigation,
// or not followed) is no failure.
//
// The window (320 x 500, inside the screen's available area) is made by
// the first show and kept, hidden, when the user closes it; it stays above
// other windows, as the preferences window it is opened from does. Images
// load only once it has been shown.
//
// Thread safety: made, driven and destroyed on the GUI thread; the listener
// is called on it.
#ifndef TULK_GUI_WEBLOGIN_BROWSER_WEB_LOGIN_VIEW_H_
#define TULK_GUI_WEBLOGIN_BROWSER_WEB_LOGIN_VIEW_H_

#include <map>
#include <memory>
#include <string>

#include <QNetworkCookie>
#include <QRect>
#include <QString>

#include "gui/weblogin/browser/web_navigation_policy.h"

class QObject;
class QUrl;
class QWebEngineProfile;
class QWebEngineView;
class QWidget;

namespace Tulk {

class WebFieldBridge;
class WebLoginPage;

class WebLoginView {
 public:
  class Listener {
   public:
    virtual ~Listener() {}
    virtual void navigation(QUrl const& url, NavigationDecision decision) = 0;
    // A new document starts loading: the fields reported so far are gone.
    virtual void loadStarted() = 0;
    virtual void pageLoaded() = 0;
    virtual void loadFailed(QString const& message) = 0;
    virtual void cookieAdded(QNetworkCookie const& cookie) = 0;
    virtual void cookieRemoved(QNetworkCookie const& cookie) = 0;
    virtual void titleChanged(QString const& title) = 0;
    virtual void fieldChanged(QString const& id, QString const& value) = 0;
    virtual void visibilityChanged(bool visible) = 0;
  };

  WebLoginView(bool privateCookies, Listener* listener);
  ~WebLoginView();

  void setUserAgent(QString const& agent);
  // Into the private store; nothing with the default profile.
  void setCookie(QNetworkCookie const& cookie);
  void load(QUrl const& url);
  // In front of the others, with that title.
  void show(QString const& title);
  // Runs a script in the page (tests fill forms with it).
  void runScript(QString const& script);

  QWidget* window() const { return _window.get(); }
  WebLoginPage* page() const { return _page; }

  // Where the window first goes in a screen's available area: its bottom
  // left corner 100 px right of and 300 px above the area's, 320 x 500;
  // moved (and shrunk) as little as it takes to lie inside the area.
  static QRect signInWindowPlace(QRect const& area);

  // The cookie's text properties, as the program's core keeps them (the
  // expiry is a date and stays out), and back.
  static std::map<std::string, std::string> cookieProperties(QNetworkCookie const& cookie);
  static QNetworkCookie networkCookie(std::map<std::string, std::string> const& properties);

 private:
  bool navigationRequested(QUrl const& url);

  Listener* const _listener;
  QWebEngineProfile* _profile = nullptr;  // ours when private
  bool _ownsProfile = false;
  WebLoginPage* _page = nullptr;
  std::unique_ptr<QWidget> _window;
  QWebEngineView* _view = nullptr;
  std::unique_ptr<QObject> _visibilityWatch;
};

}  // namespace Tulk

#endif  // TULK_GUI_WEBLOGIN_BROWSER_WEB_LOGIN_VIEW_H_

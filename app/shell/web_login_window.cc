/*
 * Shows a sign-in page in a web engine view, or hands its address to an external browser. The
 * constructor asks the delegate which to use, and whether to keep cookies in a private profile or
 * use the default one. Page loads run without a window until show() builds it. Navigations pass
 * through navigationRequested, and their results go to the delegate, which can then read the
 * title, cookies and form fields collected here.
 */
#include "app/shell/web_login_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineCookieStore>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWidget>

#include "app/shell/web_field_bridge.h"
#include "app/shell/web_login_page.h"
#include "app/shell/web_navigation_policy.h"
#include "core/contracts/url_opener.h"
#include "core/base/log_stream.h"

namespace Tulk {

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 500;
// The window's bottom-left corner, from the screen's bottom-left.
constexpr int kLeft = 100;
constexpr int kBottom = 300;
// The engine's code for a load that was cancelled (another navigation
// replaced it, or it was not followed).
constexpr int kAbortedLoad = -3;

// Name, domain and path together identify a cookie, as in a browser's store; value and expiry may
// differ, which makes it an update.
bool sameCookie(QNetworkCookie const& a, QNetworkCookie const& b) {
  return a.name() == b.name() && a.domain() == b.domain() && a.path() == b.path();
}

}  // namespace

boost::shared_ptr<IWebWindow> WebLoginWindow::create(
    boost::shared_ptr<IWebWindowDelegate> const& delegate) {
  return boost::shared_ptr<IWebWindow>(new WebLoginWindow(delegate));
}

WebLoginWindow::WebLoginWindow(boost::shared_ptr<IWebWindowDelegate> const& delegate)
    : IWebWindow(delegate) {
  bool const privateCookies = _delegate->wantsPrivateCookies();
  _externalBrowser = _delegate->wantsExternalBrowser();
  // From here on the page stays null, and the other methods test for that: loadUrl opens the
  // browser, the rest do nothing or return empty results.
  if (_externalBrowser) return;
  if (privateCookies) {
    // Made without a storage name: off the record, a cookie store of its own.
    _profile = new QWebEngineProfile();
    _ownsProfile = true;
    QWebEngineCookieStore* store = _profile->cookieStore();
    QObject::connect(store, &QWebEngineCookieStore::cookieAdded, _profile,
                     [this](QNetworkCookie const& cookie) { cookieAdded(cookie); });
    QObject::connect(store, &QWebEngineCookieStore::cookieRemoved, _profile,
                     [this](QNetworkCookie const& cookie) { cookieRemoved(cookie); });
  } else {
    // Shared and owned by the engine, so it is not deleted here, and its cookies are not followed:
    // cookies() returns none for it.
    _profile = QWebEngineProfile::defaultProfile();
  }
  _page = new WebLoginPage(_profile);
  // Pictures are not fetched while no one can see the page; show() turns them on.
  _page->settings()->setAttribute(QWebEngineSettings::AutoLoadImages, false);
  _page->setPolicy([this](QUrl const& url) { return navigationRequested(url); });
  // A child of the page, deleted with it.
  _fields = new WebFieldBridge(_page);
  _fields->install(_page);
  QObject::connect(_page, &QWebEnginePage::loadingChanged, _page,
                   [this](QWebEngineLoadingInfo const& info) {
                     switch (info.status()) {
                       case QWebEngineLoadingInfo::LoadStartedStatus:
                         _fields->clear();
                         break;
                       case QWebEngineLoadingInfo::LoadSucceededStatus:
                         _delegate->pageLoaded();
                         break;
                       case QWebEngineLoadingInfo::LoadFailedStatus:
                         // A navigation refused by navigationRequested also ends this way, so it
                         // must not reach the delegate as a failure.
                         if (info.errorCode() == kAbortedLoad) break;
                         _delegate->loadFailed(info.errorString().toStdString());
                         break;
                       default:
                         break;
                     }
                   });
}

WebLoginWindow::~WebLoginWindow() {
  // The page goes before its profile, the view before the page.
  if (_view) _view->setPage(nullptr);
  // Deletes the view too, as a child of the window. The page has been detached from it and is
  // deleted next.
  _window.reset();
  delete _page;
  if (_ownsProfile) delete _profile;
}

bool WebLoginWindow::navigationRequested(QUrl const& url) {
  // Stored before the decision, so the address is known for ignored navigations too.
  _lastUrl = url.toString(QUrl::FullyEncoded).toStdString();
  Base::LogStream() << "url: " << loggableAddress(url);
  if (decideNavigation(url) == NavigationDecision::Ignore) {
    Base::LogStream() << "ignore";
    // A refused navigation never reaches the load-succeeded case, so the delegate is told here
    // that there is something to look at.
    _delegate->pageLoaded();
    return false;
  }
  Base::LogStream() << "use";
  _delegate->willNavigate();
  return true;
}

void WebLoginWindow::setUserAgent(std::string const& agent) {
  // The agent is a property of the profile, so on the default profile it applies to other pages
  // using it as well.
  if (_page) _profile->setHttpUserAgent(QString::fromStdString(agent));
}

std::string WebLoginWindow::title() {
  return _page ? _page->title().toStdString() : std::string();
}

std::vector<WebCookie> WebLoginWindow::cookies() {
  std::vector<WebCookie> out;
  if (!_page || !_ownsProfile) return out;
  for (QNetworkCookie const& cookie : _cookies) out.push_back(webCookie(cookie));
  return out;
}

void WebLoginWindow::loadUrl(std::string const& url) {
  if (_externalBrowser) {
    openUrl(url);
    return;
  }
  if (_page) _page->load(QUrl(QString::fromStdString(url)));
}

void WebLoginWindow::setCookie(WebCookie const& cookie) {
  if (!_page || !_ownsProfile) return;
  QNetworkCookie const network = networkCookie(cookie);
  _profile->cookieStore()->setCookie(network);
  // The store works asynchronously and reports the cookie later. Recording it now lets cookies()
  // include it at once; the later report replaces this entry instead of adding a second.
  cookieAdded(network);
}

void WebLoginWindow::show(std::string const& title) {
  if (!_page) return;
  // Built at the first call; later calls only set the title and bring the window forward.
  if (!_window) {
    _window.reset(new QWidget(nullptr, Qt::Window));
    _window->setObjectName("webLoginWindow");
    // Closing merely hides the window, so _window stays valid and can be shown again.
    _window->setAttribute(Qt::WA_DeleteOnClose, false);
    QVBoxLayout* layout = new QVBoxLayout(_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    _view = new QWebEngineView(_window.get());
    _view->setPage(_page);
    layout->addWidget(_view);
    _window->resize(kWidth, kHeight);
    QScreen* screen = QGuiApplication::primaryScreen();
    // QRect's bottom() is the last row inside, hence the 1. On a screen with available rows 0 to
    // 1079 this is 1080, and the window's top lands at 1080 - 300 - 500 = 280. A bottom of 700
    // would give -100, which is raised to 0 to keep the title bar reachable.
    int const screenBottom = screen ? screen->availableGeometry().bottom() + 1 : kHeight + kBottom;
    _window->move(kLeft, std::max(0, screenBottom - kBottom - kHeight));
  }
  _window->setWindowTitle(QString::fromStdString(title));
  _window->show();
  _window->raise();
  _window->activateWindow();
  _view->setFocus();
  _page->settings()->setAttribute(QWebEngineSettings::AutoLoadImages, true);
}

bool WebLoginWindow::isVisible() { return _window && _window->isVisible(); }

std::string WebLoginWindow::elementValue(std::string const& id) {
  if (!_fields) return std::string();
  return _fields->value(QString::fromStdString(id)).toStdString();
}

// Replaces a known cookie in place, so the list holds one entry for each identity, and
// cookieRemoved can stop at its first match.
void WebLoginWindow::cookieAdded(QNetworkCookie const& cookie) {
  for (QNetworkCookie& known : _cookies) {
    if (sameCookie(known, cookie)) {
      known = cookie;
      return;
    }
  }
  _cookies.append(cookie);
}

void WebLoginWindow::cookieRemoved(QNetworkCookie const& cookie) {
  for (int i = 0; i < _cookies.size(); ++i) {
    if (sameCookie(_cookies[i], cookie)) {
      _cookies.removeAt(i);
      return;
    }
  }
}

// The two flags are written only when set; a missing entry stands for false.
WebCookie WebLoginWindow::webCookie(QNetworkCookie const& cookie) {
  std::map<std::string, std::string> properties;
  properties["Name"] = cookie.name().toStdString();
  properties["Value"] = cookie.value().toStdString();
  properties["Domain"] = cookie.domain().toStdString();
  properties["Path"] = cookie.path().toStdString();
  if (cookie.isSecure()) properties["Secure"] = "TRUE";
  if (cookie.isHttpOnly()) properties["HttpOnly"] = "TRUE";
  // The expiry is a date, not text: it stays out, as the store's other
  // non-text properties do.
  return WebCookie(properties);
}

// The reverse of webCookie, with an empty path widened to "/", the whole site. For the flags,
// webCookie's "TRUE" is accepted along with "true" and "1"; other text counts as false.
QNetworkCookie WebLoginWindow::networkCookie(WebCookie const& cookie) {
  QNetworkCookie network(QByteArray::fromStdString(cookie.name()),
                         QByteArray::fromStdString(cookie.value()));
  network.setDomain(QString::fromStdString(cookie.property("Domain")));
  std::string const path = cookie.property("Path");
  network.setPath(QString::fromStdString(path.empty() ? "/" : path));
  std::string const secure = cookie.property("Secure");
  network.setSecure(secure == "TRUE" || secure == "true" || secure == "1");
  std::string const httpOnly = cookie.property("HttpOnly");
  network.setHttpOnly(httpOnly == "TRUE" || httpOnly == "true" || httpOnly == "1");
  return network;
}

}  // namespace Tulk

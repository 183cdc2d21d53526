/*
 * Orders go out to the browser's process as messages, and its reports come back through
 * received(), which updates the local copy and calls the delegate. The constructor settles the
 * mode: with the external browser there is no helper, and loadUrl hands the address to the desktop
 * instead. Once the helper has ended, the stored reason answers later loads, while the copied
 * address, title, cookies and fields stay readable.
 */
#include "gui/weblogin/web_login_window.h"

#include <functional>

#include <QTimer>

#include "core/base/log_stream.h"
#include "core/contracts/url_opener.h"

namespace Tulk {

namespace {

// Name, domain and path identify a cookie; the value does not count. A cookie with the same three
// and a new value therefore replaces the old one, while the same name under another path is a
// second cookie.
bool sameCookie(WebCookie const& a, WebCookie const& b) {
  return a.name() == b.name() && a.property("Domain") == b.property("Domain") &&
         a.property("Path") == b.property("Path");
}

}  // namespace

boost::shared_ptr<IWebWindow> WebLoginWindow::create(
    boost::shared_ptr<IWebWindowDelegate> const& delegate, QString const& program) {
  return boost::shared_ptr<IWebWindow>(new WebLoginWindow(delegate, program));
}

WebLoginWindow::WebLoginWindow(boost::shared_ptr<IWebWindowDelegate> const& delegate,
                               QString const& program)
    : IWebWindow(delegate) {
  // Asked once; later calls go by these two answers, which must match how the helper was started.
  _privateCookies = _delegate->wantsPrivateCookies();
  _externalBrowser = _delegate->wantsExternalBrowser();
  if (_externalBrowser) return;
  QString const path = program.isEmpty() ? WebHelperProcess::defaultProgram() : program;
  // The warm process was started with private cookies, so it cannot serve a window that shares
  // them. The handle is null when none was waiting, or when it had ended or runs another program.
  if (_privateCookies) _helper = WebHelperProcess::takeWarm(path);
  if (!_helper) _helper = WebHelperProcess::start(path, _privateCookies);
  _helper->setHandlers([this](WebMessage const& message) { received(message); },
                       [this](QString const& reason) { helperEnded(reason); });
}

WebLoginWindow::~WebLoginWindow() = default;

void WebLoginWindow::received(WebMessage const& message) {
  QByteArray const& kind = message.kind;
  if (!message.wellFormed()) {
    // What the window reported so far stands.
    Base::LogStream() << "the sign-in window's process sent a \"" << kind.toStdString()
                      << "\" message without its fields";
    return;
  }
  if (kind == "navigate") {
    // Set before the delegate is called, so that currentUrl() already gives the new address inside
    // the callback. This holds for an ignored navigation too, whose address can then be read
    // although nothing was loaded.
    _currentUrl = message.string(0);
    if (message.fields.value(1) == "ignore")
      _delegate->pageLoaded();
    else
      _delegate->willNavigate();
  } else if (kind == "started") {
    // A new document: its fields report afresh.
    _fields.clear();
  } else if (kind == "loaded") {
    _delegate->pageLoaded();
  } else if (kind == "failed") {
    _delegate->loadFailed(message.string(0));
  } else if (kind == "cookie+") {
    // A cookie that setCookie already put here and the browser reports back replaces its own entry
    // and makes no duplicate.
    rememberCookie(WebCookie(webMessageMap(message.fields)));
  } else if (kind == "cookie-") {
    forgetCookie(WebCookie(webMessageMap(message.fields)));
  } else if (kind == "title") {
    _title = message.string(0);
  } else if (kind == "field") {
    _fields[message.string(0)] = message.string(1);
  } else if (kind == "shown") {
    _visible = true;
  } else if (kind == "hidden") {
    _visible = false;
  }
}

// The state is changed before the delegate hears of it, so a loadUrl made from within loadFailed
// already takes the ended path. The helper object is kept; what is sent to it from now on is
// dropped.
void WebLoginWindow::helperEnded(QString const& reason) {
  _helperEnded = true;
  _endReason = reason.toStdString();
  _visible = false;
  _delegate->loadFailed(_endReason);
}

void WebLoginWindow::setUserAgent(std::string const& agent) {
  if (_helper) _helper->send("agent", {QByteArray::fromStdString(agent)});
}

std::vector<WebCookie> WebLoginWindow::cookies() {
  // With shared cookies the answer is empty, even if the browser has reported some.
  if (!_privateCookies || _externalBrowser) return std::vector<WebCookie>();
  return _cookies;
}

void WebLoginWindow::loadUrl(std::string const& url) {
  if (_externalBrowser) {
    openUrl(url);
    return;
  }
  if (_helperEnded) {
    // Nothing will load: the delegate hears so from the event loop, as it
    // would from the browser.
    boost::shared_ptr<IWebWindowDelegate> const delegate = _delegate;
    std::string const reason = _endReason;
    // The callback holds its own copies of the delegate and the reason and reads nothing from this
    // window.
    std::function<void()> const report = _guard([delegate, reason] { delegate->loadFailed(reason); });
    QTimer::singleShot(0, report);
    return;
  }
  _helper->send("load", {QByteArray::fromStdString(url)});
}

void WebLoginWindow::setCookie(WebCookie const& cookie) {
  if (_externalBrowser || !_privateCookies) return;
  rememberCookie(cookie);
  _helper->send("cookie", webMessageFields(cookie.properties()));
}

void WebLoginWindow::show(std::string const& title) {
  if (_externalBrowser || _helperEnded) return;
  _helper->send("show", {QByteArray::fromStdString(title)});
  // Set without waiting for "shown", so isVisible() is true right after this call; a later
  // "hidden" turns it off.
  _visible = true;
}

// A field that was never reported and one that is blank both give an empty string.
std::string WebLoginWindow::elementValue(std::string const& id) {
  auto const found = _fields.find(id);
  return found == _fields.end() ? std::string() : found->second;
}

void WebLoginWindow::runScript(std::string const& script) {
  if (_helper) _helper->send("script", {QByteArray::fromStdString(script)});
}

// The helper notes the number at the start, so it is still given after the process has ended.
qint64 WebLoginWindow::processId() const { return _helper ? _helper->processId() : 0; }

void WebLoginWindow::rememberCookie(WebCookie const& cookie) {
  for (WebCookie& known : _cookies) {
    if (sameCookie(known, cookie)) {
      known = cookie;
      return;
    }
  }
  _cookies.push_back(cookie);
}

// One match is enough, since rememberCookie never stores the same identity twice; returning at
// once also avoids using the iterator that erase made invalid.
void WebLoginWindow::forgetCookie(WebCookie const& cookie) {
  for (auto it = _cookies.begin(); it != _cookies.end(); ++it) {
    if (sameCookie(*it, cookie)) {
      _cookies.erase(it);
      return;
    }
  }
}

}  // namespace Tulk

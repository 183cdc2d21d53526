// A web window for sign-ins, made by the application object
// (IApp::createWebWindow) for one delegate, which it keeps alive. Not shown
// until show(); releasing the last reference closes the window.
//
// Thread safety: made and driven on the main thread only; the window calls
// loadFailed, pageLoaded and willNavigate on the main thread.
#ifndef TULK_CORE_CONTRACTS_I_WEB_WINDOW_H_
#define TULK_CORE_CONTRACTS_I_WEB_WINDOW_H_

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/contracts/web_cookie.h"

namespace Tulk {

class IWebWindowDelegate {
 public:
  virtual ~IWebWindowDelegate() {}
  // A page failed to load; message is the platform's description.
  virtual void loadFailed(std::string const& message) = 0;
  // A page finished loading.
  virtual void pageLoaded() = 0;
  // The window is about to follow a navigation.
  virtual void willNavigate() = 0;
  // Asked once while the window is made: a cookie store of its own.
  virtual bool wantsPrivateCookies() = 0;
  // Asked once while the window is made: open addresses in the default
  // browser instead; takes precedence over wantsPrivateCookies.
  virtual bool wantsExternalBrowser() = 0;
};

class IWebWindow {
 public:
  explicit IWebWindow(boost::shared_ptr<IWebWindowDelegate> const& delegate)
      : _delegate(delegate) {}
  virtual ~IWebWindow() {}

  virtual void setUserAgent(std::string const& agent) = 0;
  // The latest navigation the window decided on; empty before any.
  virtual std::string currentUrl() = 0;
  virtual std::string title() = 0;
  // Every cookie of the window's store, with its text-valued properties.
  virtual std::vector<WebCookie> cookies() = 0;
  virtual void loadUrl(std::string const& url) = 0;
  virtual void setCookie(WebCookie const& cookie) = 0;
  // In front of the others, with that title.
  virtual void show(std::string const& title) = 0;
  // False before show and after the user closed the window.
  virtual bool isVisible() = 0;
  // The value of the loaded page's element with that id; empty when none.
  virtual std::string elementValue(std::string const& id) = 0;

 protected:
  boost::shared_ptr<IWebWindowDelegate> _delegate;
};

}  // namespace Tulk

#endif  // TULK_CORE_CONTRACTS_I_WEB_WINDOW_H_

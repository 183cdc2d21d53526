// The sign-in window's page: hands every navigation request to a policy
// function before the engine follows it.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_WEBLOGIN_BROWSER_WEB_LOGIN_PAGE_H_
#define TULK_GUI_WEBLOGIN_BROWSER_WEB_LOGIN_PAGE_H_

#include <functional>

#include <QWebEnginePage>

namespace Tulk {

class WebLoginPage : public QWebEnginePage {
  Q_OBJECT

 public:
  typedef std::function<bool(QUrl const&)> Policy;

  WebLoginPage(QWebEngineProfile* profile, QObject* parent = nullptr)
      : QWebEnginePage(profile, parent) {}

  // Answers whether to follow a navigation; none follows everything.
  void setPolicy(Policy const& policy) { _policy = policy; }

 protected:
  bool acceptNavigationRequest(QUrl const& url, NavigationType, bool) override {
    return _policy ? _policy(url) : true;
  }

 private:
  Policy _policy;
};

}  // namespace Tulk

#endif  // TULK_GUI_WEBLOGIN_BROWSER_WEB_LOGIN_PAGE_H_

// The one application-object double for tests: settable preferences (with
// the registered defaults the core relies on), a settable phone form, and
// perform() on a real serial executor.
//
// Install with FakeApp::install(); the returned app stays installed until
// another is installed or IApp::setInstance(nullptr) is called.
#ifndef TULK_TESTS_SUPPORT_FAKE_APP_H_
#define TULK_TESTS_SUPPORT_FAKE_APP_H_

#include <map>
#include <string>

#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>

#include "core/app/i_app.h"
#include "core/app/i_preferences.h"
#include "core/base/serial_executor.h"

namespace Tulk {

class FakePreferences : public IPreferences {
 public:
  // Starts with the registered defaults: "ShowLastItemsCount" 500,
  // "ShowLastDaysCount" 14.
  FakePreferences();

  bool boolForKey(std::string const& key) const override;
  long integerForKey(std::string const& key) const override;
  void setIntegerForKey(std::string const& key, long value) override;

  void setBoolForKey(std::string const& key, bool value) {
    setIntegerForKey(key, value ? 1 : 0);
  }

 private:
  mutable boost::mutex _mutex;
  std::map<std::string, long> _values;
};

class FakeApp : public IApp {
 public:
  // Makes a fresh app and installs it as the process-wide instance.
  static boost::shared_ptr<FakeApp> install();

  IPreferences& preferences() override { return _preferences; }
  FakePreferences& fakePreferences() { return _preferences; }
  bool isPhone() override { return _phone; }
  void setPhone(bool phone) { _phone = phone; }
  void perform(boost::function<void()> const& task) override;

 private:
  FakePreferences _preferences;
  bool _phone = false;
  Base::SerialExecutor _executor;
};

}  // namespace Tulk

#endif  // TULK_TESTS_SUPPORT_FAKE_APP_H_

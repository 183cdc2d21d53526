#include "tests/support/fake_app.h"

#include <boost/make_shared.hpp>
#include <boost/thread/lock_guard.hpp>

namespace Tulk {

FakePreferences::FakePreferences() {
  _values["ShowLastItemsCount"] = 500;
  _values["ShowLastDaysCount"] = 14;
}

bool FakePreferences::boolForKey(std::string const& key) const {
  return integerForKey(key) != 0;
}

long FakePreferences::integerForKey(std::string const& key) const {
  boost::lock_guard<boost::mutex> lock(_mutex);
  auto found = _values.find(key);
  return found == _values.end() ? 0 : found->second;
}

void FakePreferences::setIntegerForKey(std::string const& key, long value) {
  boost::lock_guard<boost::mutex> lock(_mutex);
  _values[key] = value;
}

boost::shared_ptr<FakeApp> FakeApp::install() {
  boost::shared_ptr<FakeApp> app = boost::make_shared<FakeApp>();
  IApp::setInstance(app);
  return app;
}

void FakeApp::perform(boost::function<void()> const& task) { _executor.addTask(task); }

}  // namespace Tulk

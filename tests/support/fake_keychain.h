// An in-memory keychain: one item per service name, as the platform's.
//
// Thread safety: every operation may be called from any thread.
#ifndef TULK_TESTS_SUPPORT_FAKE_KEYCHAIN_H_
#define TULK_TESTS_SUPPORT_FAKE_KEYCHAIN_H_

#include <map>
#include <string>
#include <utility>

#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>

#include "core/app/i_keychain.h"

namespace Tulk {

class FakeKeychain : public IKeychain {
 public:
  std::string userName(std::string const& service) override { return item(service).first; }
  std::string password(std::string const& service) override { return item(service).second; }
  void save(std::string const& service, std::string const& userName,
            std::string const& data) override {
    boost::lock_guard<boost::mutex> lock(_mutex);
    _items[service] = std::make_pair(userName, data);
  }
  void forget(std::string const& service) override {
    boost::lock_guard<boost::mutex> lock(_mutex);
    _items.erase(service);
  }

 private:
  std::pair<std::string, std::string> item(std::string const& service) {
    boost::lock_guard<boost::mutex> lock(_mutex);
    auto const found = _items.find(service);
    return found == _items.end() ? std::pair<std::string, std::string>() : found->second;
  }

  boost::mutex _mutex;
  std::map<std::string, std::pair<std::string, std::string>> _items;
};

}  // namespace Tulk

#endif  // TULK_TESTS_SUPPORT_FAKE_KEYCHAIN_H_

// An in-memory keychain: one item per service name, as the platform's. Saves
// can be made to fail, and are counted.
//
// Thread safety: every operation may be called from any thread.
#ifndef TULK_TESTS_SUPPORT_FAKE_KEYCHAIN_H_
#define TULK_TESTS_SUPPORT_FAKE_KEYCHAIN_H_

#include <map>
#include <string>
#include <utility>

#include <boost/thread/mutex.hpp>

#include "core/contracts/i_keychain.h"

namespace Tulk {

class FakeKeychain : public IKeychain {
 public:
  std::string userName(std::string const& service) override;
  std::string password(std::string const& service) override;
  void save(std::string const& service, std::string const& userName,
            std::string const& data) override;
  void forget(std::string const& service) override;

  void setFailSaves(bool fail);
  int saveCount() const;

 private:
  mutable boost::mutex _mutex;
  std::map<std::string, std::pair<std::string, std::string>> _items;
  bool _failSaves = false;
  int _saves = 0;
};

}  // namespace Tulk

#endif  // TULK_TESTS_SUPPORT_FAKE_KEYCHAIN_H_

// The keychain on Linux: items of the desktop's Secret Service (GNOME
// Keyring, KWallet, ...) reached through libsecret.
//
// Each service name is one item with the attributes "service" (the service
// name) and "account" (the user name); the secret is the data string. An
// item without an account name reads as missing. User names and data are
// stored up to their first zero byte. There is never a clear-text fallback:
// when the Secret Service cannot be reached every call fails as the
// interface says (empty results, nothing saved or deleted) with one log line.
//
// save adds the new item before it deletes the old one, so a failed save
// leaves the earlier sign-in in place. Should a crash leave two items of one
// service name, reads take the newest and the next save or forget removes
// both.
//
// Calls may block while the Secret Service asks the user to unlock the
// keyring.
//
// Thread safety: every operation may be called from any thread; saves and
// forgets of this process run one at a time.
#ifndef TULK_CORE_LINUX_SECRET_SERVICE_KEYCHAIN_H_
#define TULK_CORE_LINUX_SECRET_SERVICE_KEYCHAIN_H_

#include <string>

#include "core/contracts/i_keychain.h"

namespace Tulk {

class SecretServiceKeychain : public IKeychain {
 public:
  // New items go to the collection of that alias ("default" is the user's
  // login keyring); reads and deletes look in every collection.
  explicit SecretServiceKeychain(std::string const& collectionAlias = "default");
  ~SecretServiceKeychain() override;

  std::string userName(std::string const& service) override;
  std::string password(std::string const& service) override;
  void save(std::string const& service, std::string const& userName,
            std::string const& data) override;
  void forget(std::string const& service) override;

 private:
  struct Item {
    std::string account;
    std::string data;
  };
  Item read(std::string const& service);

  std::string const _collectionAlias;
};

}  // namespace Tulk

#endif  // TULK_CORE_LINUX_SECRET_SERVICE_KEYCHAIN_H_

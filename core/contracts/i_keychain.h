// The platform's secret store as the core sees it: one item per service
// name, holding an account name and a data string (UTF-8 text).
//
// Reads of a service name without an item give empty strings; forget of such
// a name does nothing. Saving replaces the item of that service name, so
// saving twice leaves one item holding the second values. Failures never
// reach the caller: reads give empty strings, failed saves and deletes are
// only logged.
//
// Thread safety: implementations may be called from any thread.
#ifndef TULK_CORE_CONTRACTS_I_KEYCHAIN_H_
#define TULK_CORE_CONTRACTS_I_KEYCHAIN_H_

#include <string>

namespace Tulk {

class IKeychain {
 public:
  // The account name stored under the service name; empty when none.
  virtual std::string userName(std::string const& service) = 0;
  // The secret data stored under the service name; empty when none.
  virtual std::string password(std::string const& service) = 0;
  // Stores the item of the service name, replacing an earlier one.
  virtual void save(std::string const& service, std::string const& userName,
                    std::string const& data) = 0;
  // Deletes the item of the service name; nothing when there is none.
  virtual void forget(std::string const& service) = 0;

  virtual ~IKeychain() {}
};

}  // namespace Tulk

#endif  // TULK_CORE_CONTRACTS_I_KEYCHAIN_H_

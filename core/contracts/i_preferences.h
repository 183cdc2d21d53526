// Typed access to the user's preferences, implemented by the platform.
//
// Unset keys fall back to the registered defaults table, then to false / 0;
// a stored value of another kind than the read expects (the settings file
// is the user's to edit) counts as unset. Booleans are stored as the
// integers 0 and 1. Key names: core/contracts/settings_keys.h.
//
// Thread safety: implementations may be called from any thread.
#ifndef TULK_CORE_CONTRACTS_I_PREFERENCES_H_
#define TULK_CORE_CONTRACTS_I_PREFERENCES_H_

#include <string>

namespace Tulk {

class IPreferences {
 public:
  virtual ~IPreferences() {}
  virtual bool boolForKey(std::string const& key) const = 0;
  virtual long integerForKey(std::string const& key) const = 0;
  virtual void setIntegerForKey(std::string const& key, long value) = 0;
};

}  // namespace Tulk

#endif  // TULK_CORE_CONTRACTS_I_PREFERENCES_H_

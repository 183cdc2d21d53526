// The preferences the audio output reads and writes: the equaliser's
// switch ("eqEnabled"), preamp ("eqPre") and band gains ("eq0" to "eq9",
// dB), and the band labels ("eq0label" to "eq9label") it writes for the
// equaliser window. The application adapts its preferences store to this.
//
// Thread safety: implementations may be called from any thread.
#ifndef TULK_CORE_LINUX_I_OUTPUT_SETTINGS_H_
#define TULK_CORE_LINUX_I_OUTPUT_SETTINGS_H_

#include <string>

namespace Tulk {

class IOutputSettings {
 public:
  virtual ~IOutputSettings() {}
  // The stored value; false when unset.
  virtual bool boolForKey(std::string const& key) const = 0;
  // The stored value; 0 when unset.
  virtual float floatForKey(std::string const& key) const = 0;
  virtual void setStringForKey(std::string const& key, std::string const& value) = 0;
};

}  // namespace Tulk

#endif  // TULK_CORE_LINUX_I_OUTPUT_SETTINGS_H_

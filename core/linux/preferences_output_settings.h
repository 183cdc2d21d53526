// The audio output's settings read from the settings file: the equaliser's
// switch, preamp and gains, and the band labels written back for the
// equaliser window. It also tells the worker of every change of the
// preferences, as the equaliser re-reads its settings on any change.
//
// Thread safety: every operation may be called from any thread.
#ifndef TULK_CORE_LINUX_PREFERENCES_OUTPUT_SETTINGS_H_
#define TULK_CORE_LINUX_PREFERENCES_OUTPUT_SETTINGS_H_

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "core/base/serial_executor.h"
#include "core/base/signal_token.h"
#include "core/linux/i_output_settings.h"
#include "core/linux/settings_file_preferences.h"

namespace Tulk {

class PlaybackWorker;

class PreferencesOutputSettings : public IOutputSettings {
 public:
  explicit PreferencesOutputSettings(boost::shared_ptr<SettingsFilePreferences> const& preferences);

  bool boolForKey(std::string const& key) const override;
  // Numbers as stored; anything else (unset included) is 0.
  float floatForKey(std::string const& key) const override;
  void setStringForKey(std::string const& key, std::string const& value) override;

  // From now on every change of the preferences makes the worker re-read
  // its settings, on an executor of this object's own, while both live.
  void notifyChangesTo(boost::weak_ptr<PlaybackWorker> const& worker);

 private:
  boost::shared_ptr<SettingsFilePreferences> _preferences;
  boost::shared_ptr<Base::IExecutor> _executor;
  boost::shared_ptr<Base::SignalConnectionTokenBase> _token;
};

}  // namespace Tulk

#endif  // TULK_CORE_LINUX_PREFERENCES_OUTPUT_SETTINGS_H_

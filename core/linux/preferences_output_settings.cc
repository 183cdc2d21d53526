/*
 * Gives the audio output its settings straight from the preferences, and turns each change signal
 * from them into a settingsChanged call on the playback worker, made on this object's serial
 * executor.
 */
#include "core/linux/preferences_output_settings.h"

#include "core/linux/playback_worker.h"

namespace Tulk {

PreferencesOutputSettings::PreferencesOutputSettings(
    boost::shared_ptr<SettingsFilePreferences> const& preferences)
    : _preferences(preferences), _executor(new Base::SerialExecutor) {}

bool PreferencesOutputSettings::boolForKey(std::string const& key) const {
  return _preferences->boolForKey(key);
}

float PreferencesOutputSettings::floatForKey(std::string const& key) const {
  // Every number a setting may hold (below 2^64) is within float's range.
  return static_cast<float>(_preferences->numberForKey(key).value_or(0.0));
}

void PreferencesOutputSettings::setStringForKey(std::string const& key,
                                                std::string const& value) {
  _preferences->setValueForKey(key, Json::Value(value));
}

void PreferencesOutputSettings::notifyChangesTo(boost::weak_ptr<PlaybackWorker> const& worker) {
  // The callback holds the worker weakly, so the connection does not keep it alive; once the
  // worker is gone, a change does nothing.
  _token = _preferences->changedConnector().connect(
      [worker] {
        if (boost::shared_ptr<PlaybackWorker> target = worker.lock()) target->settingsChanged();
      },
      _executor);
}

}  // namespace Tulk

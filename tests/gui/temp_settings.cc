/*
 * Builds the settings from the bottom up: the temporary folder, the preferences over settings.json
 * inside it, then the observer over those preferences.
 */
#include "tests/gui/temp_settings.h"

#include <boost/make_shared.hpp>

namespace Tulk {

TempSettings::TempSettings()
    : _file(boost::make_shared<SettingsFilePreferences>(
          _dir.filePath(QStringLiteral("settings.json")).toStdString())),
      _observer(std::make_unique<SettingsObserver>(_file)) {}

TempSettings::~TempSettings() = default;

}  // namespace Tulk

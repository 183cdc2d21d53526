// Feeds arbitrary text through the settings file reader as the file's
// content, then reads every key the program knows (and a few it does not)
// through every typed read, with the defaults the program registers (the
// core's and then the interface's, as it starts) and without: none may crash, throw, hang or touch memory it does not own,
// whatever the user or another program left in the file.

#include <stdlib.h>

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <json/value.h>

#include "core/base/log_stream.h"
#include "core/contracts/settings_keys.h"
#include "core/linux/linux_app.h"
#include "core/linux/settings_file_preferences.h"
#include "gui/shell/app_delegate.h"

namespace {

void emptyFolder(std::string const& folder) {
  std::error_code ignored;
  for (auto const& entry : std::filesystem::directory_iterator(folder, ignored))
    std::filesystem::remove(entry.path(), ignored);
}

// A folder of this process's own, gone when it exits: the reader renames a
// damaged file aside beside it, and each input starts from an empty folder.
std::string const& scratchFolder() {
  static std::string const folder = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tulk-settings-fuzz.XXXXXX").string();
    if (!::mkdtemp(&pattern[0])) ::abort();
    return pattern;
  }();
  static bool const removedAtExit = (std::atexit([] {
                                       std::error_code ignored;
                                       std::filesystem::remove_all(scratchFolder(), ignored);
                                     }),
                                     true);
  (void)removedAtExit;
  return folder;
}

void readEveryWay(Tulk::SettingsFilePreferences const& preferences, std::string const& key) {
  preferences.boolForKey(key);
  preferences.integerForKey(key);
  preferences.unsignedForKey(key);
  preferences.numberForKey(key);
  preferences.stringForKey(key);
  preferences.listForKey(key);
  preferences.valueForKey(key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  // The reader's log lines (a damaged file, values of the wrong kind) are
  // expected here by the thousand.
  static bool const quiet = (Base::LogStream::setSink([](std::string const&) {}), true);
  (void)quiet;
  static Json::Value const coreDefaults = Tulk::LinuxApp::registeredDefaults();
  static Json::Value const interfaceDefaults = Tulk::AppDelegate::interfaceDefaults();

  std::string const path = scratchFolder() + "/settings.json";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<char const*>(data), static_cast<std::streamsize>(size));
  }
  for (bool registered : {false, true}) {
    Tulk::SettingsFilePreferences preferences(path);
    if (registered) {
      preferences.registerDefaults(coreDefaults);
      preferences.registerDefaults(interfaceDefaults);
    }
    for (Tulk::SettingsKey const& key : Tulk::allSettingsKeys()) readEveryWay(preferences, key.name);
    for (char const* key : {"", "unknown", "eq10", "eq-1label"}) readEveryWay(preferences, key);
  }
  emptyFolder(scratchFolder());
  return 0;
}

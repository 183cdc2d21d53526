// Prints every settings key the program reads or writes, one a line, with
// the kind of value it holds ("volume integer"): the list the program tests
// fill a settings file from.
#include <cstdio>

#include "core/contracts/settings_keys.h"

int main() {
  for (Tulk::SettingsKey const& key : Tulk::allSettingsKeys())
    std::printf("%s %s\n", key.name.c_str(), Tulk::settingKindName(key.kind));
  return 0;
}

/*
 * Forms the settings key names and lists them with their kinds. The list calls the same key
 * functions that are offered to other code, so a changed naming scheme reaches both.
 */
#include "core/contracts/settings_keys.h"

#include <cstdio>

namespace Tulk {

namespace {

std::string bandKey(int band, char const* suffix) {
  // The longest result, "eq-2147483648label", has 18 characters, so nothing is cut off.
  char key[32];
  std::snprintf(key, sizeof key, "eq%d%s", band, suffix);
  return key;
}

}  // namespace

std::string equaliserBandKey(int band) { return bandKey(band, ""); }

std::string equaliserBandLabelKey(int band) { return bandKey(band, "label"); }

std::string serviceDisabledKey(std::string const& serviceIdentifier) {
  return serviceIdentifier + "Disabled";
}

std::vector<SettingsKey> const& allSettingsKeys() {
  // Built on the first call, which the language makes safe across threads; later calls return the
  // same vector.
  static std::vector<SettingsKey> const keys = [] {
    // The macro turns each table entry into one initialiser, so a key added to the table appears
    // here by itself.
    std::vector<SettingsKey> list = {
#define TULK_LIST_SETTINGS_KEY(name, text, kind) {name, SettingKind::kind},
        TULK_SETTINGS_KEYS(TULK_LIST_SETTINGS_KEY)
#undef TULK_LIST_SETTINGS_KEY
    };
    for (int band = 0; band < kEqualiserBandCount; ++band) {
      // Band 0 adds "eq0" as a number and "eq0label" as text.
      list.push_back({equaliserBandKey(band), SettingKind::kNumber});
      list.push_back({equaliserBandLabelKey(band), SettingKind::kText});
    }
    list.push_back({serviceDisabledKey(kLocalMusicServiceIdentifier), SettingKind::kBoolean});
    return list;
  }();
  return keys;
}

char const* settingKindName(SettingKind kind) {
  switch (kind) {
    case SettingKind::kBoolean:
      return "boolean";
    case SettingKind::kInteger:
      return "integer";
    case SettingKind::kUnsigned:
      return "unsigned";
    case SettingKind::kNumber:
      return "number";
    case SettingKind::kText:
      return "text";
    case SettingKind::kList:
      return "list";
    case SettingKind::kObject:
      return "object";
  }
  // Without a default label a compiler can warn about an enumerator that has no case; a value
  // matching none ends here.
  return "unknown";
}

}  // namespace Tulk

// One entry of the preferences model and a titled group of entries: plain
// copyable values. An entry reads and changes its value as an integer
// through the functions it carries.
#ifndef TULK_CORE_APP_PREFERENCE_H_
#define TULK_CORE_APP_PREFERENCE_H_

#include <string>
#include <vector>

#include <boost/function.hpp>

namespace Tulk {

struct Preference {
  // An on/off entry whose value may also show a pending change (2).
  static const int kSwitch = 1;

  Preference(int kind, std::string const& title,
             boost::function<long long()> const& getter,
             boost::function<void(long long)> const& setter)
      : kind(kind), title(title), getter(getter), setter(setter) {}

  int kind;
  std::string text;
  std::string title;
  boost::function<long long()> getter;
  boost::function<void(long long)> setter;
};

struct PreferenceGroup {
  PreferenceGroup(std::string const& title, std::vector<Preference> const& preferences,
                  std::vector<PreferenceGroup> const& groups)
      : title(title), preferences(preferences), groups(groups) {}

  std::string title;
  std::vector<Preference> preferences;
  std::vector<PreferenceGroup> groups;
};

}  // namespace Tulk

#endif  // TULK_CORE_APP_PREFERENCE_H_

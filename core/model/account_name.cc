#include "core/model/account_name.h"

namespace Tulk {

std::string accountKey(std::string const& name) {
  std::string key = name;
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

bool sameAccount(std::string const& a, std::string const& b) {
  return a.size() == b.size() && accountKey(a) == accountKey(b);
}

}  // namespace Tulk

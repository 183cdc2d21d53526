/*
 * Compares accounts by folded key, checking sizes first because ASCII folding never changes a
 * length.
 */
#include "core/model/account_name.h"

#include "core/base/ascii_case.h"

namespace Tulk {

std::string accountKey(std::string const& name) { return Base::asciiLowercase(name); }

bool sameAccount(std::string const& a, std::string const& b) {
  return a.size() == b.size() && accountKey(a) == accountKey(b);
}

}  // namespace Tulk

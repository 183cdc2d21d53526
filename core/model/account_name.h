// An account is named by the address it signs in with, and the service
// takes that address in any letter case as the same account: "Ann@Example.com"
// and "ann@example.com" are one account, with one store and one journal of
// edits. Only ASCII letters are folded; other bytes are compared as they are.
//
// Thread safety: pure functions.
#ifndef TULK_CORE_MODEL_ACCOUNT_NAME_H_
#define TULK_CORE_MODEL_ACCOUNT_NAME_H_

#include <string>

namespace Tulk {

// The name with its ASCII letters lower-cased: equal for every way of
// typing one account's address.
std::string accountKey(std::string const& name);
bool sameAccount(std::string const& a, std::string const& b);

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_ACCOUNT_NAME_H_

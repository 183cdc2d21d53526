// The account's stored cookie document read back for a sign-in: a JSON
// array with one object per cookie whose members are the cookie's
// properties.
//
// The document comes from the keychain, where anything may have been
// written: each element becomes one property map (an element that is no
// object an empty map), each scalar member one property (a string as it
// is, null as empty text, numbers and booleans as their JSON text), and
// members that are arrays or objects are no properties. A document that is
// no array holds no cookies.
//
// Thread safety: a pure function of its argument; any thread.

#ifndef TULK_CORE_GOOGLEPLAY_COOKIE_DOCUMENT_H_
#define TULK_CORE_GOOGLEPLAY_COOKIE_DOCUMENT_H_

#include <json/value.h>

#include <map>
#include <string>
#include <vector>

namespace Tulk {

std::vector<std::map<std::string, std::string>> cookieMapsFromDocument(
    Json::Value const& document);

}  // namespace Tulk

#endif  // TULK_CORE_GOOGLEPLAY_COOKIE_DOCUMENT_H_

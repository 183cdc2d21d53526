// One cookie of the service's web sign-in, held as the text properties that
// the platform's cookie store gives for it. Only "Name", "Value" and
// "Domain" are ever interpreted.
//
// The cookie document is the stored form of a cookie list (the keychain
// item's data): a compact JSON array with one object per cookie, a null
// element for a cookie without properties, and the JSON null for an empty
// list.
//
// Value type, copied freely; not synchronised.

#ifndef TULK_CORE_CONTRACTS_WEB_COOKIE_H_
#define TULK_CORE_CONTRACTS_WEB_COOKIE_H_

#include <map>
#include <string>
#include <vector>

namespace Json {
class Value;
}  // namespace Json

namespace Tulk {

class WebCookie {
 public:
  WebCookie() {}
  explicit WebCookie(std::map<std::string, std::string> const& properties)
      : _properties(properties) {}

  std::map<std::string, std::string> const& properties() const {
    return _properties;
  }
  // Empty text when the cookie has no such property.
  std::string property(std::string const& name) const;
  std::string name() const { return property("Name"); }
  std::string value() const { return property("Value"); }
  // A cookie with a name; an empty one stands for "not found".
  bool isValid() const { return !name().empty(); }

  // "name=value; " for each cookie whose "Domain" ends with domain (bytes,
  // case matters, no dot-boundary rule), in list order; empty when none.
  static std::string cookieHeader(std::vector<WebCookie> const& cookies,
                                  std::string const& domain);

 private:
  std::map<std::string, std::string> _properties;
};

// The cookie document of the list, as jsoncpp's FastWriter writes it (a line
// feed at the end).
std::string writeCookieDocument(std::vector<WebCookie> const& cookies);

// The property maps of a cookie document, in array order. Member values are
// read as text; members that are arrays or objects, and elements that are
// neither objects nor null, are skipped. Anything but an array gives none.
std::vector<std::map<std::string, std::string>> readCookieDocument(
    std::string const& document);
// The same for a document already parsed.
std::vector<std::map<std::string, std::string>> readCookieDocument(
    Json::Value const& root);

}  // namespace Tulk

#endif  // TULK_CORE_CONTRACTS_WEB_COOKIE_H_

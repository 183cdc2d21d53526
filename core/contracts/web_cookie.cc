/*
 * Turns cookies into a request's Cookie header and into the stored JSON document, and reads that
 * document back into property maps. Writing and reading mirror each other: a cookie without
 * properties becomes a null element and returns as an empty map. The text overload parses first
 * and then hands over to the one for parsed values; text that does not parse gives an empty list.
 */
#include "core/contracts/web_cookie.h"

#include <json/json.h>

#include "core/base/json_parser.h"
#include "core/base/json_read.h"

namespace Tulk {

std::string WebCookie::property(std::string const& name) const {
  std::map<std::string, std::string>::const_iterator it = _properties.find(name);
  return it == _properties.end() ? std::string() : it->second;
}

std::string WebCookie::cookieHeader(std::vector<WebCookie> const& cookies,
                                    std::string const& domain) {
  std::string header;
  for (WebCookie const& cookie : cookies) {
    std::string const cookieDomain = cookie.property("Domain");
    // The length test keeps the subtraction below from wrapping round. With domain "example.com"
    // (11 characters) and a cookie's ".example.com" (12), the comparison starts at position 1 and
    // matches; an empty domain matches every cookie.
    if (cookieDomain.size() < domain.size()) continue;
    if (cookieDomain.compare(cookieDomain.size() - domain.size(), domain.size(),
                             domain) != 0)
      continue;
    header += cookie.name() + "=" + cookie.value() + "; ";
  }
  return header;
}

std::string writeCookieDocument(std::vector<WebCookie> const& cookies) {
  Json::Value document;  // null: an empty list stays the JSON null
  for (WebCookie const& cookie : cookies) {
    // Stays null unless a property is assigned, which turns it into an object.
    Json::Value element;
    for (auto const& property : cookie.properties())
      element[property.first] = property.second;
    document.append(element);
  }
  Json::FastWriter writer;
  return writer.write(document);
}

std::vector<std::map<std::string, std::string>> readCookieDocument(
    std::string const& document) {
  Json::Value root;
  if (!Base::parseJson(document, &root)) return {};
  return readCookieDocument(root);
}

std::vector<std::map<std::string, std::string>> readCookieDocument(
    Json::Value const& root) {
  std::vector<std::map<std::string, std::string>> cookies;
  // The keychain item may have been written by anyone: every step checks
  // the shape it reads.
  unsigned const count = Base::jsonArraySize(root);
  for (unsigned i = 0; i < count; ++i) {
    Json::Value const& element = Base::jsonElement(root, i);
    if (!element.isObject() && !element.isNull()) continue;
    std::map<std::string, std::string> properties;
    if (element.isObject()) {
      for (Json::Value::const_iterator it = element.begin(); it != element.end(); ++it) {
        if (it->isArray() || it->isObject()) continue;
        properties[it.name()] = Base::jsonText(*it);
      }
    }
    cookies.push_back(properties);
  }
  return cookies;
}

}  // namespace Tulk

/*
 * Builds one map per array element, choosing each member's text by its JSON type. Unlike
 * readCookieDocument, which skips an element such as 5, this gives an empty map for it, so
 * positions in the result match those in the document.
 */
#include "core/googleplay/cookie_document.h"

#include <json/writer.h>

#include "core/base/json_read.h"

namespace Tulk {

namespace {

// A number or boolean as its JSON text, without the writer's line feed.
std::string writtenText(Json::Value const& value) {
  // FastWriter closes its output with a line feed, which would otherwise become part of the
  // property: true arrives as "true" plus that character.
  std::string text = Json::FastWriter().write(value);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace

std::vector<std::map<std::string, std::string>> cookieMapsFromDocument(
    Json::Value const& document) {
  std::vector<std::map<std::string, std::string>> maps;
  unsigned const count = Base::jsonArraySize(document);
  for (unsigned i = 0; i < count; ++i) {
    Json::Value const& element = Base::jsonElement(document, i);
    std::map<std::string, std::string> map;
    if (element.isObject()) {
      for (std::string const& member : element.getMemberNames()) {
        Json::Value const& value = Base::jsonMember(element, member);
        if (value.isNull())
          map[member] = std::string();
        else if (value.isString())
          map[member] = value.asString();
        else if (value.isBool() || value.isNumeric())
          map[member] = writtenText(value);
      }
    }
    maps.push_back(map);
  }
  return maps;
}

}  // namespace Tulk

// Feeds arbitrary text, as the cookie document stored for the account,
// through the parse and the cookie reading of a sign-in with stored
// cookies, then into the cookies and the request header made of them. None
// may crash, hang or touch memory it does not own.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/json_parser.h"
#include "core/contracts/web_cookie.h"
#include "core/googleplay/cookie_document.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  std::string const text(reinterpret_cast<char const*>(data), size);
  Json::Value document;
  if (!Base::parseJson(text, &document)) return 0;
  std::vector<Tulk::WebCookie> cookies;
  for (auto const& properties : Tulk::cookieMapsFromDocument(document))
    cookies.push_back(Tulk::WebCookie(properties));
  volatile std::size_t sum = Tulk::WebCookie::cookieHeader(cookies, ".example.test").size();
  (void)sum;
  return 0;
}

// Feeds arbitrary text through the reading of a cookie document (the
// keychain item of the signed-in account) and writes what was read back:
// neither may crash, and what is written reads back as as many cookies.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/contracts/web_cookie.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  std::string const document(reinterpret_cast<char const*>(data), size);
  std::vector<std::map<std::string, std::string>> const read =
      Tulk::readCookieDocument(document);

  std::vector<Tulk::WebCookie> cookies;
  for (auto const& properties : read) cookies.push_back(Tulk::WebCookie(properties));
  Tulk::WebCookie::cookieHeader(cookies, ".example.com");
  std::string const written = Tulk::writeCookieDocument(cookies);
  if (Tulk::readCookieDocument(written).size() != read.size()) __builtin_trap();
  return 0;
}

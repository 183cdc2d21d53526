#include "core/playback/stream_url.h"

#include <climits>
#include <cstddef>

namespace Tulk {

namespace {

// Reads the decimal digits at pos into value; false when there are none or
// the number does not fit in limit.
bool readNumber(std::string const& text, size_t& pos, long long limit,
                long long& value) {
  size_t begin = pos;
  long long result = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    int digit = text[pos] - '0';
    if (result > (limit - digit) / 10) return false;
    result = result * 10 + digit;
    ++pos;
  }
  if (pos == begin) return false;
  value = result;
  return true;
}

// The position just after "name=" where it begins a parameter of the query,
// or npos. ("&xexpire=" must not be taken for "expire=".)
size_t parameterValue(std::string const& url, std::string const& name) {
  std::string const key = name + "=";
  size_t at = url.find(key);
  while (at != std::string::npos) {
    if (at > 0 && (url[at - 1] == '&' || url[at - 1] == '?')) {
      return at + key.size();
    }
    at = url.find(key, at + 1);
  }
  return std::string::npos;
}

}  // namespace

std::pair<int, int> streamUrlRange(std::string const& url) {
  size_t at = url.find("&range=");
  if (at == std::string::npos) return std::make_pair(0, 0);
  size_t pos = at + 7;
  long long first = 0;
  if (!readNumber(url, pos, INT_MAX, first)) return std::make_pair(0, 0);
  ++pos;  // the separator
  long long last = 0;
  // The end is one past the last byte, so the last byte must leave room.
  if (pos > url.size() || !readNumber(url, pos, INT_MAX - 1, last)) {
    return std::make_pair(static_cast<int>(first), 0);
  }
  return std::make_pair(static_cast<int>(first), static_cast<int>(last + 1));
}

long long streamUrlExpiry(std::string const& url) {
  size_t pos = parameterValue(url, "expire");
  if (pos == std::string::npos) return 0;
  // The value ends at the next parameter or with the URL.
  long long value = 0;
  if (!readNumber(url, pos, LLONG_MAX, value)) return 0;
  return value;
}

std::string urlForLog(std::string const& url) {
  return url.substr(0, url.find_first_of("?#"));
}

}  // namespace Tulk

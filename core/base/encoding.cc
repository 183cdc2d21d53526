/*
 * Encodes raw bytes as text, base64 in groups of three bytes and percent-encoding one byte at a
 * time.
 */
#include "core/base/encoding.h"

#include <cstdlib>

namespace Tulk {

char* base64Encode(unsigned char const* data, std::size_t length,
                   std::size_t* outLength) {
  static char const kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  std::size_t const size = (length + 2) / 3 * 4;
  *outLength = size;
  // malloc(0) may return null, so empty input asks for one byte and null keeps meaning failure.
  char* out = static_cast<char*>(std::malloc(size > 0 ? size : 1));
  if (!out) return nullptr;
  std::size_t o = 0;
  for (std::size_t i = 0; i < length; i += 3) {
    unsigned const b0 = data[i];
    unsigned const b1 = i + 1 < length ? data[i + 1] : 0;
    unsigned const b2 = i + 2 < length ? data[i + 2] : 0;
    unsigned const group = (b0 << 16) | (b1 << 8) | b2;
    out[o++] = kAlphabet[(group >> 18) & 63];
    out[o++] = kAlphabet[(group >> 12) & 63];
    out[o++] = kAlphabet[(group >> 6) & 63];
    out[o++] = kAlphabet[group & 63];
  }
  // Missing bytes were encoded as zeros and their characters are now overwritten: the single byte
  // "M" first gives "TQAA", then "TQ==".
  if (length % 3 == 1) {
    out[size - 2] = '=';
    out[size - 1] = '=';
  } else if (length % 3 == 2) {
    out[size - 1] = '=';
  }
  return out;
}

std::string urlEncode(std::string const& text) {
  static char const kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (char ch : text) {
    // Unsigned, so bytes from 128 up give table indexes 0 to 15: 0xC3 becomes "%C3".
    unsigned char const c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

}  // namespace Tulk

/*
 * Builds a record by appending to a single output string handed from method to method, with
 * nothing kept between calls. write walks the map in its own order, sending names to appendString
 * and values to appendValue, which picks the integer, float or text form. Names and text values
 * both end up in appendText, so one set of quoting rules covers both.
 */
#include "core/store/record_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace Base {

namespace {

// printf's "%#.16g" without printf, whose decimal separator follows the
// process's C locale.
std::size_t formatAlternateG16(char* buffer, std::size_t size, double value) {
  char scientific[64];
  // Precision 15 gives 16 significant digits. The exponent is read back from this rounded text, as
  // %g requires, so a value that rounds up to the next power of ten counts with the larger
  // exponent.
  char* end = std::to_chars(scientific, scientific + sizeof scientific, value,
                            std::chars_format::scientific, 15)
                  .ptr;
  char const* e = std::find(scientific, end, 'e') + 1;
  // std::from_chars accepts a minus sign but not a plus.
  if (*e == '+') ++e;
  int exponent = 0;
  std::from_chars(e, end, exponent);
  if (exponent < -4 || exponent >= 16) {
    std::size_t const length = end - scientific;
    std::memcpy(buffer, scientific, length);
    return length;
  }
  // 15 - exponent decimals keep 16 significant digits: 2.5 has exponent 0 and becomes
  // 2.500000000000000. One byte of the buffer is held back for the point added below.
  char* fixedEnd = std::to_chars(buffer, buffer + size - 1, value,
                                 std::chars_format::fixed, 15 - exponent)
                       .ptr;
  // The '#' flag keeps the decimal point even without digits after it.
  if (exponent == 15) *fixedEnd++ = '.';
  return fixedEnd - buffer;
}

}  // namespace

void RecordWriter::appendFloat(std::string& out, float value) {
  double const real = value;
  if (std::isnan(real)) {
    out += "null";
    return;
  }
  if (std::isinf(real)) {
    out += real < 0 ? "-1e+308" : "1e+308";
    return;
  }
  char buffer[64];
  std::size_t length = formatAlternateG16(buffer, sizeof buffer, real);
  if (length > 0 && buffer[length - 1] == '0') {
    // In 2.500000000000000 the first walk stops at the 5 and scan at the point, so length 4 leaves
    // 2.50; for 3 both stop at the point, giving 3.0. In 1.000000020040877e+20 scan stops at the
    // plus sign, so the exponent's zero stays.
    std::size_t lastNonZero = length - 1;
    while (lastNonZero > 0 && buffer[lastNonZero] == '0') --lastNonZero;
    std::size_t scan = lastNonZero;
    while (scan > 0 && buffer[scan] >= '0' && buffer[scan] <= '9') --scan;
    if (buffer[scan] == '.') length = lastNonZero + 2;
  }
  out.append(buffer, length);
}

void RecordWriter::appendString(std::string& out, std::string const& text) {
  appendText(out, text.data(), text.size());
}

void RecordWriter::appendText(std::string& out, char const* text,
                              std::size_t size) {
  static char const hex[] = "0123456789ABCDEF";
  out += '"';
  char const* p = text;
  char const* const end = text + size;
  for (;;) {
    // Copy the run of bytes that need no escape in one go.
    char const* run = p;
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
    // taken for control bytes.
    while (p != end && static_cast<unsigned char>(*p) >= 0x20 && *p != '"' &&
           *p != '\\')
      ++p;
    out.append(run, p - run);
    if (p == end) break;
    unsigned char const c = static_cast<unsigned char>(*p);
    // A NUL leaves the loop, not the method: the closing quote is still written.
    if (c == 0) break;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: {
        char escape[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
        out.append(escape, sizeof escape);
      }
    }
    ++p;
  }
  out += '"';
}

void RecordWriter::appendValue(std::string& out, AttributeValue const& value) {
  switch (value.type()) {
    case AttributeValue::Integer: {
      char buffer[32];
      char* end =
          std::to_chars(buffer, buffer + sizeof buffer, value.integer()).ptr;
      out.append(buffer, end);
      break;
    }
    case AttributeValue::Float:
      appendFloat(out, value.real());
      break;
    // Any type other than Integer and Float is written as text.
    default:
      appendText(out, value.textData(), value.textSize());
  }
}

std::string RecordWriter::write(AttributeValues const& values) {
  // The values are kept in ascending order of their names' bytes.
  std::string out;
  out.reserve(16 + 32 * values.size());
  out += '{';
  for (AttributeValues::const_iterator it = values.begin(); it != values.end();
       ++it) {
    if (it != values.begin()) out += ',';
    appendString(out, it->first);
    out += ':';
    appendValue(out, it->second);
  }
  out += "}\n";
  return out;
}

}  // namespace Base

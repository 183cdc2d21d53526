#include "core/store/record_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace Base {

namespace {

bool nameLess(AttributeValues::value_type const* a,
              AttributeValues::value_type const* b) {
  return std::strcmp(a->first.c_str(), b->first.c_str()) < 0;
}

// printf's "%#.16g" without printf, whose decimal separator follows the
// process's C locale.
std::size_t formatAlternateG16(char* buffer, std::size_t size, double value) {
  char scientific[64];
  char* end = std::to_chars(scientific, scientific + sizeof scientific, value,
                            std::chars_format::scientific, 15)
                  .ptr;
  char const* e = std::find(scientific, end, 'e') + 1;
  if (*e == '+') ++e;
  int exponent = 0;
  std::from_chars(e, end, exponent);
  if (exponent < -4 || exponent >= 16) {
    std::size_t const length = end - scientific;
    std::memcpy(buffer, scientific, length);
    return length;
  }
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
    std::size_t lastNonZero = length - 1;
    while (lastNonZero > 0 && buffer[lastNonZero] == '0') --lastNonZero;
    std::size_t scan = lastNonZero;
    while (scan > 0 && buffer[scan] >= '0' && buffer[scan] <= '9') --scan;
    if (buffer[scan] == '.') length = lastNonZero + 2;
  }
  out.append(buffer, length);
}

void RecordWriter::appendString(std::string& out, std::string const& text) {
  static char const hex[] = "0123456789ABCDEF";
  out += '"';
  char const* p = text.c_str();
  for (;;) {
    // Copy the run of bytes that need no escape in one go.
    char const* run = p;
    while (static_cast<unsigned char>(*p) >= 0x20 && *p != '"' && *p != '\\')
      ++p;
    out.append(run, p - run);
    unsigned char const c = static_cast<unsigned char>(*p);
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
  switch (value._value.index()) {
    case AttributeValue::Integer: {
      char buffer[32];
      char* end = std::to_chars(buffer, buffer + sizeof buffer,
                                std::get<AttributeValue::Integer>(value._value))
                      .ptr;
      out.append(buffer, end);
      break;
    }
    case AttributeValue::Float:
      appendFloat(out, std::get<AttributeValue::Float>(value._value));
      break;
    default:
      appendString(out, std::get<AttributeValue::String>(value._value));
  }
}

std::string RecordWriter::write(AttributeValues const& values) {
  std::vector<AttributeValues::value_type const*> members;
  members.reserve(values.size());
  for (AttributeValues::const_iterator it = values.begin(); it != values.end();
       ++it)
    members.push_back(&*it);
  std::sort(members.begin(), members.end(), nameLess);

  std::string out;
  out.reserve(16 + 32 * members.size());
  out += '{';
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (i > 0) out += ',';
    appendString(out, members[i]->first);
    out += ':';
    appendValue(out, members[i]->second);
  }
  out += "}\n";
  return out;
}

}  // namespace Base

#include "core/store/record_reader.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

#include <json/value.h>

namespace Base {

namespace {

// Bounds of the signed 64-bit range as doubles: [-2^63, 2^63).
double const int64Low = -9223372036854775808.0;
double const int64High = 9223372036854775808.0;

// Reals beyond the float range become infinities, as IEEE narrowing gives
// (the plain conversion is undefined in C++); the writer relies on this to
// store infinities.
float narrow(double real) {
  if (real > std::numeric_limits<float>::max())
    return std::numeric_limits<float>::infinity();
  if (real < -std::numeric_limits<float>::max())
    return -std::numeric_limits<float>::infinity();
  return static_cast<float>(real);
}

// The attribute value of a JSON number that is not a plain integer.
AttributeValue fromReal(double real) {
  if (real >= int64Low && real < int64High && std::trunc(real) == real)
    return AttributeValue(static_cast<std::int64_t>(real));
  return AttributeValue(narrow(real));
}

// The records the store writes itself: one object, no white space, no
// comments, members of unique names holding strings (with the writer's
// escapes), numbers, true, false or null. Anything else is left to jsoncpp:
// this returns false, and what it added to values must be dropped.
class WrittenRecordParser {
 public:
  WrittenRecordParser(char const* begin, char const* end)
      : _p(begin), _end(end) {}

  bool parse(AttributeValues* values) {
    if (!take('{')) return false;
    if (!take('}')) {
      for (;;) {
        std::string name;
        if (!string(&name) || !take(':')) return false;
        if (_p == _end) return false;
        bool added;
        if (*_p == '"') {
          std::string text;
          if (!string(&text)) return false;
          added = values->emplace(std::move(name), AttributeValue(std::move(text))).second;
        } else if (*_p == '-' || (*_p >= '0' && *_p <= '9')) {
          AttributeValue number(0);
          if (!this->number(&number)) return false;
          added = values->emplace(std::move(name), std::move(number)).second;
        } else if (word("true")) {
          added = values->emplace(std::move(name), AttributeValue("true")).second;
        } else if (word("false")) {
          added = values->emplace(std::move(name), AttributeValue("false")).second;
        } else if (word("null")) {
          added = values->emplace(std::move(name), AttributeValue(std::string())).second;
        } else {
          return false;
        }
        if (!added) return false;  // a repeated name: jsoncpp keeps the last
        if (take('}')) break;
        if (!take(',')) return false;
      }
    }
    // The writer ends a record with a line feed; jsoncpp ignores what
    // follows the root, white space or not.
    return true;
  }

 private:
  bool take(char c) {
    if (_p == _end || *_p != c) return false;
    ++_p;
    return true;
  }

  bool word(char const* text) {
    char const* p = _p;
    for (; *text; ++text, ++p)
      if (p == _end || *p != *text) return false;
    _p = p;
    return true;
  }

  static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  bool string(std::string* out) {
    if (!take('"')) return false;
    char const* run = _p;
    for (;;) {
      if (_p == _end) return false;
      char const c = *_p;
      if (c == '"') {
        out->append(run, _p);
        ++_p;
        return true;
      }
      if (c != '\\') {
        ++_p;
        continue;
      }
      out->append(run, _p);
      if (++_p == _end) return false;
      switch (*_p++) {
        case '"': *out += '"'; break;
        case '\\': *out += '\\'; break;
        case '/': *out += '/'; break;
        case 'b': *out += '\b'; break;
        case 'f': *out += '\f'; break;
        case 'n': *out += '\n'; break;
        case 'r': *out += '\r'; break;
        case 't': *out += '\t'; break;
        case 'u': {
          // The writer escapes control bytes only; other code points
          // (and surrogate pairs) are jsoncpp's.
          if (_end - _p < 4) return false;
          int code = 0;
          for (int i = 0; i < 4; ++i) {
            int const digit = hexDigit(_p[i]);
            if (digit < 0) return false;
            code = code * 16 + digit;
          }
          if (code >= 0x80) return false;
          *out += static_cast<char>(code);
          _p += 4;
          break;
        }
        default:
          return false;
      }
      run = _p;
    }
  }

  bool number(AttributeValue* out) {
    char const* const start = _p;
    if (*_p == '-') ++_p;
    char const* const digits = _p;
    while (_p != _end && *_p >= '0' && *_p <= '9') ++_p;
    std::ptrdiff_t const count = _p - digits;
    // JSON's grammar: at least one digit, no leading zeros.
    if (count == 0 || (count > 1 && *digits == '0')) return false;
    bool real = false;
    if (_p != _end && *_p == '.') {
      real = true;
      char const* const fraction = ++_p;
      while (_p != _end && *_p >= '0' && *_p <= '9') ++_p;
      if (_p == fraction) return false;
    }
    if (_p != _end && (*_p == 'e' || *_p == 'E')) {
      real = true;
      ++_p;
      if (_p != _end && (*_p == '+' || *_p == '-')) ++_p;
      char const* const exponent = _p;
      while (_p != _end && *_p >= '0' && *_p <= '9') ++_p;
      if (_p == exponent) return false;
    }
    if (!real) {
      std::int64_t integer = 0;
      std::from_chars_result const result = std::from_chars(start, _p, integer);
      // Beyond the signed 64-bit range jsoncpp's own rules apply.
      if (result.ec != std::errc() || result.ptr != _p) return false;
      *out = AttributeValue(integer);
      return true;
    }
    double value = 0;
    std::from_chars_result const result = std::from_chars(start, _p, value);
    if (result.ec != std::errc() || result.ptr != _p) return false;
    *out = fromReal(value);
    return true;
  }

  char const* _p;
  char const* const _end;
};

}  // namespace

RecordReader::RecordReader() {}

RecordReader::~RecordReader() {}

RecordReader::Result RecordReader::read(char const* begin, char const* end,
                                        AttributeValues* values,
                                        int* droppedMembers) {
  if (values->empty()) {
    if (WrittenRecordParser(begin, end).parse(values)) {
      if (droppedMembers) *droppedMembers = 0;
      return Read;
    }
    values->clear();
  }
  Json::Value root;
  if (!_parser.parse(begin, end, &root)) return NotJson;
  if (!root.isObject()) return NotAnObject;
  int dropped = 0;
  for (Json::Value::const_iterator it = root.begin(); it != root.end(); ++it) {
    Json::Value const& member = *it;
    char const* nameEnd = nullptr;
    char const* name = it.memberName(&nameEnd);
    std::string key(name, nameEnd);
    switch (member.type()) {
      case Json::intValue:
        values->emplace(std::move(key),
                        AttributeValue(std::int64_t(member.asInt64())));
        break;
      case Json::uintValue:
        if (member.asUInt64() <=
            std::uint64_t(std::numeric_limits<std::int64_t>::max()))
          values->emplace(std::move(key),
                          AttributeValue(std::int64_t(member.asUInt64())));
        else
          values->emplace(std::move(key),
                          AttributeValue(narrow(member.asDouble())));
        break;
      case Json::realValue:
        values->emplace(std::move(key), fromReal(member.asDouble()));
        break;
      case Json::stringValue: {
        char const* textBegin = nullptr;
        char const* textEnd = nullptr;
        member.getString(&textBegin, &textEnd);
        values->emplace(std::move(key),
                        AttributeValue(std::string(textBegin, textEnd)));
        break;
      }
      case Json::booleanValue:
        values->emplace(std::move(key),
                        AttributeValue(member.asBool() ? "true" : "false"));
        break;
      case Json::nullValue:
        values->emplace(std::move(key), AttributeValue(std::string()));
        break;
      default:
        ++dropped;
    }
  }
  if (droppedMembers) *droppedMembers = dropped;
  return Read;
}

}  // namespace Base

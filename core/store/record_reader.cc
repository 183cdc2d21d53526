#include "core/store/record_reader.h"

#include <cmath>
#include <cstdint>
#include <limits>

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

}  // namespace

RecordReader::RecordReader() {}

RecordReader::~RecordReader() {}

RecordReader::Result RecordReader::read(char const* begin, char const* end,
                                        AttributeValues* values,
                                        int* droppedMembers) {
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
      case Json::realValue: {
        double const real = member.asDouble();
        if (real >= int64Low && real < int64High && std::trunc(real) == real)
          values->emplace(std::move(key),
                          AttributeValue(static_cast<std::int64_t>(real)));
        else
          values->emplace(std::move(key), AttributeValue(narrow(real)));
        break;
      }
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

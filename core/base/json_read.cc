/*
 * Reads jsoncpp values by testing the type first and converting only when the test passes.
 * Look-ups return references, either into the value passed in or to jsoncpp's shared null, so they
 * can be nested without checks in between. Conversions return an optional instead, and jsonInt()
 * narrows the answer of jsonInt64().
 */
#include "core/base/json_read.h"

#include <cmath>
#include <limits>

namespace Base {

// The result refers into value and must not outlive it. For a missing "a",
// jsonMember(jsonMember(v, "a"), "b") looks "b" up in null and gives null again.
Json::Value const& jsonMember(Json::Value const& value, char const* name) {
  if (!value.isObject()) return Json::Value::nullSingleton();
  // find() neither throws on an object nor adds the member.
  std::string const key(name);
  Json::Value const* found = value.find(key.data(), key.data() + key.size());
  return found ? *found : Json::Value::nullSingleton();
}

Json::Value const& jsonMember(Json::Value const& value, std::string const& name) {
  if (!value.isObject()) return Json::Value::nullSingleton();
  Json::Value const* found = value.find(name.data(), name.data() + name.size());
  return found ? *found : Json::Value::nullSingleton();
}

Json::Value const& jsonElement(Json::Value const& value, unsigned index) {
  if (!value.isArray() || index >= value.size()) return Json::Value::nullSingleton();
  return value[index];
}

unsigned jsonArraySize(Json::Value const& value) {
  // size() also counts an object's members, so without the type test a caller could loop over an
  // object by index.
  return value.isArray() ? value.size() : 0;
}

unsigned jsonSize(Json::Value const& value) {
  return value.isArray() || value.isObject() ? value.size() : 0;
}

boost::optional<std::string> jsonString(Json::Value const& value) {
  if (!value.isString()) return boost::none;
  return value.asString();
}

std::string jsonText(Json::Value const& value) {
  // asString converts every scalar without throwing.
  if (value.isArray() || value.isObject()) return std::string();
  return value.asString();
}

boost::optional<bool> jsonBool(Json::Value const& value) {
  if (!value.isBool()) return boost::none;
  return value.asBool();
}

boost::optional<std::int64_t> jsonInt64(Json::Value const& value) {
  if (value.isInt64()) return static_cast<std::int64_t>(value.asInt64());
  // isDouble() accepts integers as well as reals, so an unsigned integer above 2^63 - 1 has to be
  // turned away before it. A real such as 3.7 goes on and becomes 3.
  if (value.isUInt64() || !value.isDouble()) return boost::none;
  double const real = value.asDouble();
  // -2^63 fits, 2^63 does not; the comparisons also turn NaN away.
  if (real > -9223372036854775809.0 && real < 9223372036854775808.0)
    return static_cast<std::int64_t>(real);
  return boost::none;
}

boost::optional<std::uint64_t> jsonUint64(Json::Value const& value) {
  if (value.isUInt64()) return static_cast<std::uint64_t>(value.asUInt64());
  // An integer that reaches this point is negative or too large, so it gives none.
  if (value.isIntegral() || !value.isDouble()) return boost::none;
  double const real = value.asDouble();
  // The lower bound is -1 and not 0 because truncation goes toward zero: -0.5 is accepted as 0,
  // while -1.0 is refused. The upper bound is 2^64, the first value that no longer fits.
  if (real > -1.0 && real < 18446744073709551616.0)
    return static_cast<std::uint64_t>(real);
  return boost::none;
}

boost::optional<int> jsonInt(Json::Value const& value) {
  boost::optional<std::int64_t> const wide = jsonInt64(value);
  // The range is checked at 64 bits, before the cast: 3000000000 passes jsonInt64() but gives none
  // for a 32-bit int.
  if (!wide || *wide < std::numeric_limits<int>::min() ||
      *wide > std::numeric_limits<int>::max())
    return boost::none;
  return static_cast<int>(*wide);
}

boost::optional<double> jsonDouble(Json::Value const& value) {
  if (!value.isNumeric() || value.isBool()) return boost::none;
  return value.asDouble();
}

}  // namespace Base

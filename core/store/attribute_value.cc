#include "core/store/attribute_value.h"

#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace Base {

namespace {

// The "C" locale for the text-to-number reads, so that a locale set by the
// application (a comma as decimal separator) never changes stored values.
locale_t classicLocale() {
  static locale_t const locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return locale;
}

}  // namespace

AttributeValue::AttributeValue(std::string const& value) : _value(value) {}

AttributeValue::AttributeValue(std::string&& value) : _value(std::move(value)) {}

AttributeValue::AttributeValue(char const* value)
    : _value(std::string(value)) {}

AttributeValue::AttributeValue(int value)
    : _value(static_cast<std::int64_t>(value)) {}

AttributeValue::AttributeValue(std::int64_t value) : _value(value) {}

AttributeValue::AttributeValue(std::uint64_t value)
    : _value(static_cast<std::int64_t>(value)) {}

AttributeValue::AttributeValue(float value) : _value(value) {}

std::int64_t AttributeValue::toInt64() const {
  switch (_value.index()) {
    case Integer:
      return std::get<Integer>(_value);
    case Float: {
      // A plain cast of NaN or of a value beyond the range is undefined.
      float const value = std::get<Float>(_value);
      if (std::isnan(value)) return 0;
      if (value >= 9223372036854775808.0f)
        return std::numeric_limits<std::int64_t>::max();
      if (value < -9223372036854775808.0f)
        return std::numeric_limits<std::int64_t>::min();
      return static_cast<std::int64_t>(value);
    }
    default:
      return strtoll_l(std::get<String>(_value).c_str(), nullptr, 10,
                       classicLocale());
  }
}

float AttributeValue::toFloat() const {
  switch (_value.index()) {
    case Integer:
      return static_cast<float>(std::get<Integer>(_value));
    case Float:
      return std::get<Float>(_value);
    default:
      return strtof_l(std::get<String>(_value).c_str(), nullptr,
                      classicLocale());
  }
}

std::string AttributeValue::toString() const {
  char buffer[64];
  switch (_value.index()) {
    case Integer: {
      std::int64_t const value = std::get<Integer>(_value);
      if (value == 0) return std::string();
      char* end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
      return std::string(buffer, end);
    }
    case Float: {
      float const value = std::get<Float>(_value);
      if (value == 0) return std::string();
      // to_chars with a precision is printf's %g in the "C" locale.
      char* end = std::to_chars(buffer, buffer + sizeof buffer,
                                static_cast<double>(value),
                                std::chars_format::general, 6)
                      .ptr;
      return std::string(buffer, end);
    }
    default:
      return std::get<String>(_value);
  }
}

AttributeValue const& AttributeValue::null() {
  static AttributeValue const* const value =
      new AttributeValue(std::int64_t(0));
  return *value;
}

}  // namespace Base

// The value of one stored attribute: a signed 64-bit integer, a 32-bit float
// or a string. Reading a value in another form converts a copy; the value
// itself never changes type by being read. All conversions between numbers
// and text use the classic "C" rules (point as decimal separator, no
// grouping), whatever locale the process has set.
//
// Thread safety: a plain value; distinct instances may be used from distinct
// threads, one instance needs external synchronisation for writes.

#ifndef TULK_CORE_STORE_ATTRIBUTE_VALUE_H_
#define TULK_CORE_STORE_ATTRIBUTE_VALUE_H_

#include <cstdint>
#include <string>
#include <variant>

#include <boost/unordered_map.hpp>

namespace Base {

class AttributeValue {
 public:
  enum Type { Integer = 0, Float = 1, String = 2 };

  AttributeValue(std::string const& value);
  AttributeValue(std::string&& value);
  AttributeValue(char const* value);
  AttributeValue(int value);
  AttributeValue(std::int64_t value);
  // The same 64 bits become the signed integer.
  AttributeValue(std::uint64_t value);
  AttributeValue(float value);

  // The tag: Integer, Float or String.
  int type() const { return static_cast<int>(_value.index()); }

  // Integers as they are, floats truncated toward zero (NaN gives 0, values
  // beyond the range give its nearest end), strings read as a decimal
  // integer after optional white space and sign; 0 when nothing is read.
  std::int64_t toInt64() const;
  // Integers to the nearest float, strings read as a float; 0 when nothing
  // is read.
  float toFloat() const;
  // An integer or float 0 gives the empty string; other integers their
  // decimal form, floats printf's %g form, strings themselves.
  std::string toString() const;

  // The value handed out for absent attributes: the integer 0.
  static AttributeValue const& null();

  bool operator==(AttributeValue const& other) const {
    return _value == other._value;
  }
  bool operator!=(AttributeValue const& other) const {
    return !(*this == other);
  }

 private:
  // Alternative order matches the Type tags.
  std::variant<std::int64_t, float, std::string> _value;

  friend class RecordWriter;
};

// The values of one object, by attribute name.
typedef boost::unordered_map<std::string, AttributeValue> AttributeValues;

}  // namespace Base

#endif  // TULK_CORE_STORE_ATTRIBUTE_VALUE_H_

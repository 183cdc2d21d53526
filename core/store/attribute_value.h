// The value of one stored attribute: a signed 64-bit integer, a 32-bit float
// or a string. Reading a value in another form converts a copy; the value
// itself never changes type by being read. All conversions between numbers
// and text use the classic "C" rules (point as decimal separator, no
// grouping), whatever locale the process has set.
//
// A value takes 16 bytes: numbers and texts of up to 15 bytes are kept in
// place, longer texts in one block of their own (a library holds a dozen
// values per song, so the size of a value is most of a library's memory).
//
// Thread safety: a plain value; distinct instances may be used from distinct
// threads, one instance needs external synchronisation for writes.

#ifndef TULK_CORE_STORE_ATTRIBUTE_VALUE_H_
#define TULK_CORE_STORE_ATTRIBUTE_VALUE_H_

#include <cstddef>
#include <cstdint>
#include <string>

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

  AttributeValue(AttributeValue const& other);
  AttributeValue(AttributeValue&& other) noexcept;
  AttributeValue& operator=(AttributeValue const& other);
  AttributeValue& operator=(AttributeValue&& other) noexcept;
  ~AttributeValue();

  // The tag: Integer, Float or String.
  int type() const {
    return _tag <= kLongestInPlace ? String : _tag - kIntegerTag + Integer;
  }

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

  // Same type and same value (floats compare as floats: NaN equals
  // nothing, 0 equals -0).
  bool operator==(AttributeValue const& other) const;
  bool operator!=(AttributeValue const& other) const {
    return !(*this == other);
  }

 private:
  // _tag 0-15: a text of that many bytes in _bytes; else one of these.
  static unsigned char const kLongestInPlace = 15;
  static unsigned char const kIntegerTag = 16;
  static unsigned char const kFloatTag = 17;
  static unsigned char const kLongTextTag = 18;

  void setText(char const* data, std::size_t size);
  // The text of a String value (not NUL-terminated when kept in place).
  char const* textData() const;
  std::size_t textSize() const;
  std::int64_t integer() const;
  float real() const;
  // The block of a long text: its size, then its bytes and a NUL.
  char* longText() const;
  void release();

  class TerminatedText;

  unsigned char _bytes[15];
  unsigned char _tag;

  friend class RecordWriter;
};

}  // namespace Base

#endif  // TULK_CORE_STORE_ATTRIBUTE_VALUE_H_

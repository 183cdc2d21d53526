/*
 * Packs an integer, a float or a text into fifteen bytes and a tag, and converts between the forms
 * on reading. The tag alone tells what the bytes mean, so the conversions branch on type() before
 * they call integer() or real(), which don't check it. Texts enter through setText, which chooses
 * between the bytes and a heap block; a block has one owner, and release frees it.
 */
#include "core/store/attribute_value.h"

#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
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

// A String value's text ending in NUL, for the C reads: a long text has its
// own NUL, a short one is copied.
class AttributeValue::TerminatedText {
 public:
  // Points into the value's block or into this object's own copy, so it must neither outlive the
  // value nor be copied. As a temporary it lasts until the C call reading it returns.
  explicit TerminatedText(AttributeValue const& value) {
    if (value._tag == kLongTextTag) {
      _text = value.textData();
    } else {
      std::memcpy(_copy, value._bytes, value._tag);
      _copy[value._tag] = '\0';
      _text = _copy;
    }
  }
  char const* c_str() const { return _text; }

 private:
  char _copy[kLongestInPlace + 1];
  char const* _text;
};

AttributeValue::AttributeValue(std::string const& value) {
  setText(value.data(), value.size());
}

AttributeValue::AttributeValue(std::string&& value) {
  setText(value.data(), value.size());
}

AttributeValue::AttributeValue(char const* value) {
  setText(value, std::strlen(value));
}

AttributeValue::AttributeValue(int value)
    : AttributeValue(static_cast<std::int64_t>(value)) {}

AttributeValue::AttributeValue(std::int64_t value) : _tag(kIntegerTag) {
  // _bytes has no alignment for a number, hence memcpy here and in the readers. The bytes past the
  // number stay unset, so equality must not compare them.
  std::memcpy(_bytes, &value, sizeof value);
}

AttributeValue::AttributeValue(std::uint64_t value)
    : AttributeValue(static_cast<std::int64_t>(value)) {}

AttributeValue::AttributeValue(float value) : _tag(kFloatTag) {
  std::memcpy(_bytes, &value, sizeof value);
}

AttributeValue::AttributeValue(AttributeValue const& other) {
  if (other._tag == kLongTextTag) {
    setText(other.textData(), other.textSize());
  } else {
    std::memcpy(_bytes, other._bytes, sizeof _bytes);
    _tag = other._tag;
  }
}

// Takes over the block, if there is one; with the other's tag kept, both destructors would free
// it. A number moved from becomes a String.
AttributeValue::AttributeValue(AttributeValue&& other) noexcept {
  std::memcpy(_bytes, other._bytes, sizeof _bytes);
  _tag = other._tag;
  other._tag = 0;  // the empty text, owning nothing
}

AttributeValue& AttributeValue::operator=(AttributeValue const& other) {
  if (this != &other) {
    // Copying may throw bad_alloc; done first, it leaves this value as it was.
    AttributeValue copy(other);
    *this = std::move(copy);
  }
  return *this;
}

AttributeValue& AttributeValue::operator=(AttributeValue&& other) noexcept {
  // Without this check a self-move would free the block and then keep its address.
  if (this != &other) {
    release();
    std::memcpy(_bytes, other._bytes, sizeof _bytes);
    _tag = other._tag;
    other._tag = 0;
  }
  return *this;
}

AttributeValue::~AttributeValue() { release(); }

void AttributeValue::release() {
  if (_tag == kLongTextTag) std::free(longText());
  _tag = 0;
}

// Frees nothing, so it is for a value that owns no block yet. A text of 15 bytes stays in place
// with tag 15; one of 16 takes a block of 8 + 16 + 1 = 25 bytes where size_t has 8.
void AttributeValue::setText(char const* data, std::size_t size) {
  if (size <= kLongestInPlace) {
    std::memcpy(_bytes, data, size);
    _tag = static_cast<unsigned char>(size);
    return;
  }
  char* block = static_cast<char*>(std::malloc(sizeof(std::size_t) + size + 1));
  if (!block) throw std::bad_alloc();
  std::memcpy(block, &size, sizeof size);
  std::memcpy(block + sizeof size, data, size);
  block[sizeof size + size] = '\0';
  std::memcpy(_bytes, &block, sizeof block);
  _tag = kLongTextTag;
}

char* AttributeValue::longText() const {
  char* block;
  std::memcpy(&block, _bytes, sizeof block);
  return block;
}

char const* AttributeValue::textData() const {
  if (_tag == kLongTextTag) return longText() + sizeof(std::size_t);
  return reinterpret_cast<char const*>(_bytes);
}

std::size_t AttributeValue::textSize() const {
  if (_tag != kLongTextTag) return _tag;
  std::size_t size;
  std::memcpy(&size, longText(), sizeof size);
  return size;
}

std::int64_t AttributeValue::integer() const {
  std::int64_t value;
  std::memcpy(&value, _bytes, sizeof value);
  return value;
}

float AttributeValue::real() const {
  float value;
  std::memcpy(&value, _bytes, sizeof value);
  return value;
}

bool AttributeValue::operator==(AttributeValue const& other) const {
  int const kind = type();
  if (kind != other.type()) return false;
  switch (kind) {
    case Integer:
      return integer() == other.integer();
    case Float:
      return real() == other.real();
    default: {
      std::size_t const size = textSize();
      return size == other.textSize() &&
             std::memcmp(textData(), other.textData(), size) == 0;
    }
  }
}

std::int64_t AttributeValue::toInt64() const {
  switch (type()) {
    case Integer:
      return integer();
    case Float: {
      // A plain cast of NaN or of a value beyond the range is undefined.
      float const value = real();
      if (std::isnan(value)) return 0;
      // 2^63 is exact as a float, but the largest int64 is not, so the bound itself is already too
      // big; -2^63 below fits and is cast.
      if (value >= 9223372036854775808.0f)
        return std::numeric_limits<std::int64_t>::max();
      if (value < -9223372036854775808.0f)
        return std::numeric_limits<std::int64_t>::min();
      return static_cast<std::int64_t>(value);
    }
    default:
      // Reading stops at the first character that doesn't fit, so "3.7" gives 3; a number beyond
      // the range gives its nearest end.
      return strtoll_l(TerminatedText(*this).c_str(), nullptr, 10,
                       classicLocale());
  }
}

float AttributeValue::toFloat() const {
  switch (type()) {
    case Integer:
      return static_cast<float>(integer());
    case Float:
      return real();
    default:
      return strtof_l(TerminatedText(*this).c_str(), nullptr, classicLocale());
  }
}

std::string AttributeValue::toString() const {
  // The longest integer takes 20 characters and a float of six digits fewer, so to_chars cannot
  // run out of room.
  char buffer[64];
  switch (type()) {
    case Integer: {
      std::int64_t const value = integer();
      if (value == 0) return std::string();
      char* end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
      return std::string(buffer, end);
    }
    case Float: {
      float const value = real();
      // Catches -0 too, while NaN goes on to become text. Six digits can lose some: 1234567 gives
      // "1.23457e+06".
      if (value == 0) return std::string();
      // to_chars with a precision is printf's %g in the "C" locale.
      char* end = std::to_chars(buffer, buffer + sizeof buffer,
                                static_cast<double>(value),
                                std::chars_format::general, 6)
                      .ptr;
      return std::string(buffer, end);
    }
    default:
      return std::string(textData(), textSize());
  }
}

AttributeValue const& AttributeValue::null() {
  // Never deleted, so the reference stays valid even while statics are destroyed at exit.
  static AttributeValue const* const value =
      new AttributeValue(std::int64_t(0));
  return *value;
}

}  // namespace Base

// Writes an object's values as its stored record text: one compact JSON
// object followed by a line feed. The text is the database's format and must
// stay byte for byte the same across releases:
//   - members in ascending order of their names as C strings (unsigned
//     bytes), no white space anywhere;
//   - integers in plain decimal;
//   - floats widened to double and printed as "%#.16g", then trimmed to one
//     trailing zero after the last non-zero fractional digit (2.5 -> 2.50,
//     3 -> 3.0);
//   - names and strings quoted with \" \\ \b \f \n \r \t escaped, other
//     control bytes as \u00XX (upper-case hex), every other byte (0x7F and
//     0x80-0xFF included) unchanged, ending at the first NUL byte.
// JSON has no NaN or infinity: NaN is written as null and infinities as
// 1e+308 / -1e+308, beyond the float range, which read back as infinities.
//
// Thread safety: stateless.

#ifndef TULK_CORE_STORE_RECORD_WRITER_H_
#define TULK_CORE_STORE_RECORD_WRITER_H_

#include <cstddef>
#include <string>

#include "core/store/attribute_values.h"

namespace Base {

class RecordWriter {
 public:
  // The whole record, trailing line feed included.
  static std::string write(AttributeValues const& values);

  static void appendString(std::string& out, std::string const& text);
  // The same for size bytes at text (ending earlier at a NUL byte).
  static void appendText(std::string& out, char const* text, std::size_t size);
  static void appendFloat(std::string& out, float value);
  static void appendValue(std::string& out, AttributeValue const& value);
};

}  // namespace Base

#endif  // TULK_CORE_STORE_RECORD_WRITER_H_

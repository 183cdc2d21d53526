// Reads a stored record text back into attribute values through
// Base::JsonParser (comments allowed, any value accepted at the root; text
// nested too deeply counts as not JSON):
//   - integral numbers (integers, and reals without fraction inside the
//     signed 64-bit range) become integers, other numbers floats;
//   - strings stay strings, true / false / null become "true", "false", "";
//   - members holding arrays or objects are left out.
// So a float holding a whole number reads back as an integer.
//
// Thread safety: one reader per thread; it keeps a parser between calls.

#ifndef TULK_CORE_STORE_RECORD_READER_H_
#define TULK_CORE_STORE_RECORD_READER_H_

#include <string>

#include "core/base/json_parser.h"
#include "core/store/attribute_values.h"

namespace Base {

class RecordReader {
 public:
  enum Result {
    Read,        // the values were filled
    NotJson,     // the text does not parse
    NotAnObject  // it parses, but its root is not an object
  };

  RecordReader();
  ~RecordReader();

  RecordReader(RecordReader const&) = delete;
  RecordReader& operator=(RecordReader const&) = delete;

  // Adds the record's members to values. droppedMembers, when given,
  // receives how many members were left out for holding an array or object.
  Result read(char const* begin, char const* end, AttributeValues* values,
              int* droppedMembers = nullptr);

 private:
  JsonParser _parser;
};

}  // namespace Base

#endif  // TULK_CORE_STORE_RECORD_READER_H_

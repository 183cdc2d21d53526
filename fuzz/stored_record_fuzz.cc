// Feeds arbitrary bytes to the stored-record reader, both ways it reads
// (the quick way for an empty map, jsoncpp for one that holds values), reads
// every value in every form and writes the record again. None may crash,
// and both ways agree, as the store relies on.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/store/attribute_values.h"
#include "core/store/record_reader.h"
#include "core/store/record_writer.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  char const* const begin = reinterpret_cast<char const*>(data);
  static Base::RecordReader reader;

  Base::AttributeValues quick;
  int quickDropped = 0;
  Base::RecordReader::Result const quickResult =
      reader.read(begin, begin + size, &quick, &quickDropped);

  // A name no record uses makes the reader take the jsoncpp way.
  Base::AttributeValues slow;
  slow.emplace("\x01held", Base::AttributeValue(1));
  int slowDropped = 0;
  Base::RecordReader::Result const slowResult =
      reader.read(begin, begin + size, &slow, &slowDropped);
  slow.erase("\x01held");
  // A record of that name: the held value kept its place in the slow read.
  quick.erase("\x01held");
  if (quickResult != slowResult) __builtin_trap();
  if (quickResult != Base::RecordReader::Read) return 0;
  if (!(quick == slow) || quickDropped != slowDropped) __builtin_trap();

  for (auto const& entry : quick) {
    entry.second.toInt64();
    entry.second.toFloat();
    entry.second.toString();
  }
  std::string const written = Base::RecordWriter::write(quick);
  Base::AttributeValues again;
  if (reader.read(written.data(), written.data() + written.size(), &again) !=
      Base::RecordReader::Read)
    __builtin_trap();
  return 0;
}

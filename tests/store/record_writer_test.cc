/*
 * Pins down the exact bytes the writer produces, for whole records through write and for single
 * values through the append functions. A table fixes chosen floats, and a long run of generated
 * ones is compared with printf. The last two tests hand the written text to the reader, to show
 * which values come back unchanged and which come back as another type.
 */
#include "core/store/record_writer.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "core/store/record_reader.h"

namespace {

using Base::AttributeValue;
using Base::AttributeValues;
using Base::RecordWriter;

TEST(RecordWriterTest, WorkedExample) {
  AttributeValues playlist;
  playlist.emplace("name", AttributeValue("Road"));
  playlist.emplace("id", AttributeValue("p1"));
  EXPECT_EQ("{\"id\":\"p1\",\"name\":\"Road\"}\n", RecordWriter::write(playlist));

  // Added in reverse order of name, yet written sorted. "playCount" comes before "playlist"
  // because 'C' (0x43) is below 'l' (0x6C).
  AttributeValues song;
  song.emplace("title", AttributeValue("Blue"));
  song.emplace("playlist", AttributeValue("p1"));
  song.emplace("playCount", AttributeValue(std::int64_t(12)));
  song.emplace("id", AttributeValue("s1"));
  EXPECT_EQ("{\"id\":\"s1\",\"playCount\":12,\"playlist\":\"p1\",\"title\":\"Blue\"}\n",
            RecordWriter::write(song));

  EXPECT_EQ("{}\n", RecordWriter::write(AttributeValues()));
}

TEST(RecordWriterTest, MembersInUnsignedByteOrder) {
  AttributeValues values;
  // 0xC3 is negative where char is signed, so a signed comparison would put that name first
  // instead of last. A name that begins another, as "a" does "ab", comes before it.
  for (char const* name : {"b", "\xC3\xA9", "B", "a", "ab", "_", "1"})
    values.emplace(name, AttributeValue(std::int64_t(1)));
  EXPECT_EQ("{\"1\":1,\"B\":1,\"_\":1,\"a\":1,\"ab\":1,\"b\":1,\"\xC3\xA9\":1}\n",
            RecordWriter::write(values));
}

struct FloatCase {
  float value;
  char const* text;
};

TEST(RecordWriterTest, FloatFormat) {
  // Sixteen significant digits are printed and a fraction's trailing zeros cut to one:
  // 2.500000000000000 becomes 2.50, and 3.000000000000000 becomes 3.0. At 4e15f the sixteen digits
  // end at the point, so there is no zero to cut; from 1e16f on the exponent form takes over.
  // Infinity is written as 1e+308, which the reader turns back into infinity, and NaN as null.
  FloatCase const cases[] = {
      {2.5f, "2.50"},
      {-1.5f, "-1.50"},
      {3.0f, "3.0"},
      {0.0f, "0.0"},
      {-0.0f, "-0.0"},
      {0.1f, "0.1000000014901161"},
      {1e20f, "1.000000020040877e+20"},
      {100.0f, "100.0"},
      {120.5f, "120.50"},
      {0.0001f, "9.999999747378752e-05"},
      {0.25f, "0.250"},
      {1e15f, "999999986991104.0"},
      {4e15f, "3999999947964416."},
      {1e16f, "1.000000027256422e+16"},
      {1e-20f, "9.999999682655225e-21"},
      {std::numeric_limits<float>::infinity(), "1e+308"},
      {-std::numeric_limits<float>::infinity(), "-1e+308"},
      {std::numeric_limits<float>::quiet_NaN(), "null"},
  };
  for (FloatCase const& c : cases) {
    std::string text;
    RecordWriter::appendFloat(text, c.value);
    EXPECT_EQ(c.text, text) << c.value;
  }
}

struct StringCase {
  char const* name;
  std::string value;
  std::string text;
};

TEST(RecordWriterTest, StringEscapes) {
  StringCase const cases[] = {
      {"plain", "Blue", "\"Blue\""},
      {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
      {"named controls", "\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
      {"other controls", "\x01\x1b\x1f", "\"\\u0001\\u001B\\u001F\""},
      {"slash and DEL unchanged", "a/b\x7f", "\"a/b\x7f\""},
      {"high bytes unchanged", "\x80\xC3\xA9\xFF", "\"\x80\xC3\xA9\xFF\""},
      {"ends at NUL", std::string("ab\0cd", 5), "\"ab\""},
      {"empty", "", "\"\""},
      {"long with escapes", "a long title, \"quoted\"\tand more",
       "\"a long title, \\\"quoted\\\"\\tand more\""},
      {"long ending at NUL", std::string("sixteen bytes ok\0hidden", 23),
       "\"sixteen bytes ok\""},
  };
  for (StringCase const& c : cases) {
    std::string text;
    RecordWriter::appendString(text, c.value);
    EXPECT_EQ(c.text, text) << c.name;
    // A string value is written the same way, short or long.
    std::string valueText;
    RecordWriter::appendValue(valueText, Base::AttributeValue(c.value));
    EXPECT_EQ(c.text, valueText) << c.name;
  }
}

// The format is printf's "%#.16g" followed by the trim; check the writer
// against printf itself over a wide spread of floats.
TEST(RecordWriterTest, FloatFormatMatchesPrintfAndTrim) {
  // The fixed start gives the same floats on every run, so a failure can be repeated. Unsigned
  // arithmetic wraps, and the raw bits reach both signs and widely spread exponents.
  std::uint32_t bits = 12345;
  for (int i = 0; i < 20000; ++i) {
    bits = bits * 1664525u + 1013904223u;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    // These have texts of their own that differ from printf's.
    if (std::isnan(value) || std::isinf(value)) continue;
    char printed[64];
    std::snprintf(printed, sizeof printed, "%#.16g", static_cast<double>(value));
    std::string expected = printed;
    // The zeros are cut only if nothing but digits lies between the last other character and the
    // point. In 2.500000000000000 the '5' is at index 2 and the walk stops at the point, so four
    // characters stay: 2.50. In 1.500000000000000e+20 the walk from the '2' stops at the '+', and
    // the exponent keeps its zero.
    if (expected.back() == '0') {
      std::size_t last = expected.find_last_not_of('0');
      std::size_t scan = last;
      while (scan > 0 && std::isdigit(static_cast<unsigned char>(expected[scan])))
        --scan;
      if (expected[scan] == '.') expected.resize(last + 2);
    }
    std::string text;
    RecordWriter::appendFloat(text, value);
    ASSERT_EQ(expected, text) << printed;
  }
}

TEST(RecordWriterTest, ReadsBackWhatItWrites) {
  std::string allBytes;
  // Starts at 1 because a string is written only up to its first NUL.
  for (int byte = 1; byte < 256; ++byte) allBytes += static_cast<char>(byte);
  AttributeValues values;
  values.emplace("id", AttributeValue("s\"1\\\t\x01"));
  values.emplace("bytes", AttributeValue(allBytes));
  // This is -(2^53 + 1), which a double cannot hold, so a detour through floating point would
  // change it.
  values.emplace("count", AttributeValue(std::int64_t(-9007199254740993LL)));
  values.emplace("max", AttributeValue(std::numeric_limits<std::int64_t>::max()));
  values.emplace("rating", AttributeValue(2.5f));
  values.emplace("tenth", AttributeValue(0.1f));
  values.emplace("huge", AttributeValue(3.4e38f));
  values.emplace("inf", AttributeValue(std::numeric_limits<float>::infinity()));
  values.emplace("name\n\xC3\xA9", AttributeValue("x"));

  std::string const text = RecordWriter::write(values);
  Base::RecordReader reader;
  AttributeValues read;
  ASSERT_EQ(Base::RecordReader::Read,
            reader.read(text.data(), text.data() + text.size(), &read));
  EXPECT_EQ(values, read);
}

TEST(RecordWriterTest, WholeFloatsReadBackAsIntegers) {
  // The text 4.0 does not say that it came from a float, and the reader makes every whole number
  // in range an integer. The string "12" is written in quotes and so stays a string.
  AttributeValues values;
  values.emplace("four", AttributeValue(4.0f));
  values.emplace("zero", AttributeValue(0.0f));
  values.emplace("numeric text", AttributeValue("12"));
  std::string const text = RecordWriter::write(values);
  Base::RecordReader reader;
  AttributeValues read;
  ASSERT_EQ(Base::RecordReader::Read,
            reader.read(text.data(), text.data() + text.size(), &read));
  EXPECT_EQ(AttributeValue(std::int64_t(4)), read.at("four"));
  EXPECT_EQ(AttributeValue(std::int64_t(0)), read.at("zero"));
  EXPECT_EQ(AttributeValue("12"), read.at("numeric text"));
}

}  // namespace

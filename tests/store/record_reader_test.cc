/*
 * Checks how JSON text becomes attribute values. The tests go through readText, which makes a
 * fresh reader for each text and hands back its result, the values and, when asked, the number of
 * members left out. Tables pair a text with its outcome: not JSON, JSON whose root is no object,
 * or a record that was read. The last test states no expected values: it reads each text by two
 * routes and compares them.
 */
#include "core/store/record_reader.h"

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Base::AttributeValue;
using Base::AttributeValues;
using Base::RecordReader;

// The reader gets the end of the text as a pointer, so the length comes from the string and not
// from a closing NUL. A null dropped means the caller does not want the count.
RecordReader::Result readText(std::string const& text, AttributeValues* values,
                              int* dropped = nullptr) {
  RecordReader reader;
  return reader.read(text.data(), text.data() + text.size(), values, dropped);
}

struct MemberCase {
  char const* json;
  AttributeValue expected;
};

TEST(RecordReaderTest, MemberValuesByTheTable) {
  // A whole number that fits a signed 64-bit integer reads as an integer however it is spelled:
  // 4e2 gives 400 and -0.0 gives 0. 18446744073709551615 is above the largest such integer,
  // 9223372036854775807, so it becomes a float. There is no boolean or null value: true and false
  // become their own names as text, null an empty text.
  MemberCase const cases[] = {
      {"12", AttributeValue(std::int64_t(12))},
      {"-5", AttributeValue(std::int64_t(-5))},
      {"9223372036854775807", AttributeValue(std::int64_t(9223372036854775807LL))},
      {"18446744073709551615", AttributeValue(1.8446744e19f)},
      {"3.0", AttributeValue(std::int64_t(3))},
      {"4e2", AttributeValue(std::int64_t(400))},
      {"-0.0", AttributeValue(std::int64_t(0))},
      {"2.5", AttributeValue(2.5f)},
      {"1e30", AttributeValue(1e30f)},
      {"\"7\"", AttributeValue("7")},
      {"\"a\\u00e9\\n\"", AttributeValue("a\xC3\xA9\n")},
      {"true", AttributeValue("true")},
      {"false", AttributeValue("false")},
      {"null", AttributeValue("")},
  };
  for (MemberCase const& c : cases) {
    AttributeValues values;
    // This must stop the test on a failed read, since at() below throws when "v" is not in the
    // map.
    ASSERT_EQ(RecordReader::Read,
              readText(std::string("{\"v\":") + c.json + "}\n", &values))
        << c.json;
    EXPECT_EQ(c.expected, values.at("v")) << c.json;
  }
}

TEST(RecordReaderTest, RejectsWhatIsNotAnObject) {
  // The brackets balance, so only the depth of 1100 levels can make this text NotJson; jsoncpp's
  // default stack limit is 1000.
  std::string const deep =
      "{\"id\":" + std::string(1100, '[') + std::string(1100, ']') + "}";
  // A number or a string alone is valid JSON, hence NotAnObject and not NotJson. Comments around
  // the root do not spoil a record.
  struct {
    char const* text;
    RecordReader::Result result;
  } const cases[] = {
      {"", RecordReader::NotJson},
      {"{\"id\":", RecordReader::NotJson},
      {"not json", RecordReader::NotJson},
      {"[1,2]", RecordReader::NotAnObject},
      {"42", RecordReader::NotAnObject},
      {"\"text\"", RecordReader::NotAnObject},
      {deep.c_str(), RecordReader::NotJson},
      {"/* note */ {\"id\":\"s1\"} // trailing\n", RecordReader::Read},
  };
  for (auto const& c : cases) {
    AttributeValues values;
    EXPECT_EQ(c.result, readText(c.text, &values)) << c.text;
  }
}

TEST(RecordReaderTest, LeavesOutNestedMembers) {
  AttributeValues values;
  // Starting from -1 shows that the reader sets the count and does not add to it: adding two would
  // leave 1.
  int dropped = -1;
  ASSERT_EQ(RecordReader::Read,
            readText("{\"id\":\"s1\",\"list\":[1],\"map\":{\"a\":1}}", &values,
                     &dropped));
  // Only members of the root count: "list" and "map" make two, and the "a" inside the map is not
  // counted again.
  EXPECT_EQ(2, dropped);
  ASSERT_EQ(1u, values.size());
  EXPECT_EQ(AttributeValue("s1"), values.at("id"));
}

// A stored record may have been written by anything: a root of another
// shape is refused, members of another shape are left out, numbers beyond
// the 64-bit range become floats, and the rest of the record is read.
TEST(RecordReaderTest, RecordsOfTheWrongShape) {
  struct Case {
    char const* text;
    RecordReader::Result result;
    std::vector<std::pair<std::string, AttributeValue>> values;
    int dropped;
  };
  // A root is not unwrapped: neither an array holding one object nor a string holding an object's
  // text is a record. 18446744073709551616 is 2^64, which fits no 64-bit integer but does fit a
  // float. 1e+308 fits a double but is far above the largest float, about 3.4e38, so it becomes
  // infinity.
  Case const cases[] = {
      {"null", RecordReader::NotAnObject, {}, 0},
      {"true", RecordReader::NotAnObject, {}, 0},
      {"-18446744073709551617", RecordReader::NotAnObject, {}, 0},
      {"[{\"id\":\"s1\"}]", RecordReader::NotAnObject, {}, 0},
      {"\"{\\\"id\\\":\\\"s1\\\"}\"", RecordReader::NotAnObject, {}, 0},
      {"{\"id\":\"s1\",\"songs\":[{\"id\":\"s2\"}],\"meta\":{\"a\":[]}}",
       RecordReader::Read, {{"id", AttributeValue("s1")}}, 2},
      {"{\"id\":[\"s1\"],\"title\":{}}", RecordReader::Read, {}, 2},
      {"{\"big\":18446744073709551616,\"low\":-18446744073709551616}", RecordReader::Read,
       {{"big", AttributeValue(1.8446744e19f)}, {"low", AttributeValue(-1.8446744e19f)}}, 0},
      // Beyond even a double: jsoncpp takes no such number.
      {"{\"id\":\"s1\",\"huge\":1e400}", RecordReader::NotJson, {}, 0},
      {"{\"max\":1e+308,\"min\":-1e+308}", RecordReader::Read,
       {{"max", AttributeValue(std::numeric_limits<float>::infinity())},
        {"min", AttributeValue(-std::numeric_limits<float>::infinity())}},
       0},
  };
  for (Case const& c : cases) {
    AttributeValues values;
    int dropped = 0;
    EXPECT_EQ(c.result, readText(c.text, &values, &dropped)) << c.text;
    // The values and the dropped count of a row matter only when its text is read; refused rows
    // just fill them with empty ones.
    if (c.result != RecordReader::Read) continue;
    AttributeValues expected;
    expected.insert(c.values.begin(), c.values.end());
    EXPECT_EQ(expected, values) << c.text;
    EXPECT_EQ(c.dropped, dropped) << c.text;
  }
}

// Records read into an empty map take the quick way for the store's own
// text; a map that holds something already goes through jsoncpp alone. Both
// must give the same values for every text, the writer's or not.
TEST(RecordReaderTest, QuickWayReadsLikeJsoncpp) {
  // The list starts with the writer's own form and then strays from it: foreign escapes and number
  // spellings, a repeated name, spaces, comments, a leading zero, trailing text and broken tokens.
  char const* const texts[] = {
      "{}\n",
      "{\"id\":\"s1\",\"playCount\":12,\"playlist\":\"p1\",\"title\":\"Blue\"}\n",
      "{\"e\":\"q\\\"b\\\\t\\t c\\u0001\\u001B\\b\\f\\n\\r\\/\"}\n",
      "{\"u\":\"caf\\u00e9 \\ud83c\\udfb5\",\"raw\":\"caf\xC3\xA9\"}",
      "{\"f\":2.50,\"g\":-1.50,\"h\":0.1000000014901161,\"i\":1.000000020040877e+20}",
      "{\"w\":3.0,\"z\":0.0,\"n\":-0,\"m\":-9223372036854775808}",
      "{\"big\":9223372036854775808,\"huge\":1e400,\"inf\":1e+308,\"neg\":-1e+308}",
      "{\"a\":1,\"a\":2}",
      "{\"t\":true,\"f\":false,\"n\":null}",
      "{ \"spaced\" : 1 }",
      "{\"c\":1 /* note */}",
      "{\"lead\":012}",
      "{\"x\":1}trailing",
      "{\"x\":1,}",
      "{\"x\":\"open",
      "{\"x\":-}",
      "{\"x\":1.}",
      "{\"x\":\"\\q\"}",
      "{\"list\":[1],\"id\":\"s\"}",
  };
  for (char const* text : texts) {
    std::string const record(text);
    AttributeValues quick;
    int quickDropped = -1;
    RecordReader::Result const quickResult = readText(record, &quick, &quickDropped);
    AttributeValues slow;
    // One held entry makes the map non-empty and so rules out the quick way. Its name starts with
    // byte 1, so no member in the texts can collide with it, and it is erased before the maps are
    // compared.
    slow.emplace("\x01held", AttributeValue(1));
    int slowDropped = -1;
    RecordReader::Result const slowResult = readText(record, &slow, &slowDropped);
    slow.erase("\x01held");
    EXPECT_EQ(slowResult, quickResult) << record;
    // After a refused text the two maps may differ, so only the results are compared.
    if (slowResult != RecordReader::Read) continue;
    EXPECT_EQ(slow, quick) << record;
    EXPECT_EQ(slowDropped, quickDropped) << record;
  }
}

}  // namespace

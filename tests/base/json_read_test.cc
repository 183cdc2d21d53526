/*
 * Parses small JSON texts and passes the values to the read helpers, checking that a wrong type or
 * an unfit number yields null, none, empty or zero instead of an exception. The first test crosses
 * each shape with each helper; the other two are tables of exact results for numbers, text and
 * booleans. The optional columns use none for a refused conversion.
 */
#include "core/base/json_read.h"

#include <string>

#include <boost/optional/optional_io.hpp>
#include <gtest/gtest.h>
#include <json/value.h>

#include "core/base/json_parser.h"

namespace Base {
namespace {

// A parse failure is recorded without stopping the test, so the caller then goes on with whatever
// root holds.
Json::Value parsed(std::string const& text) {
  Json::Value root;
  EXPECT_TRUE(parseJson(text, &root)) << text;
  return root;
}

// Every shape a peer may send where another stands: none of the reads may
// throw, and each gives null / none / empty for the wrong ones.
TEST(JsonReadTest, LookUpsIntoEveryShapeGiveNullInsteadOfThrowing) {
  char const* const shapes[] = {
      "null", "true", "0", "-1", "18446744073709551615", "1e300", "\"text\"",
      "[]", "[1,[2]]", "{}", "{\"a\":{\"b\":[1]}}",
  };
  for (char const* shape : shapes) {
    SCOPED_TRACE(shape);
    Json::Value const value = parsed(shape);
    bool const object = value.isObject();
    bool const array = value.isArray();
    // Works for the whole table because its only non-empty object has a member "a", and that
    // member is not null.
    EXPECT_EQ(object && value.size() > 0, !jsonMember(value, "a").isNull());
    EXPECT_TRUE(jsonMember(value, std::string("missing")).isNull());
    EXPECT_EQ(array && value.size() > 0, !jsonElement(value, 0).isNull());
    EXPECT_TRUE(jsonElement(value, 99).isNull());
    EXPECT_EQ(array ? value.size() : 0u, jsonArraySize(value));
    // The condition groups as (array || object), so scalars, strings included, must report size 0.
    EXPECT_EQ(array || object ? value.size() : 0u, jsonSize(value));
    // The results are dropped on purpose: here these calls only have to return without throwing,
    // and the exact values are checked in the tests below.
    jsonText(value);
    jsonString(value);
    jsonBool(value);
    jsonInt(value);
    jsonInt64(value);
    jsonUint64(value);
    jsonDouble(value);
  }
  // A look-up never adds the member it asked for.
  Json::Value const object = parsed("{\"a\":1}");
  jsonMember(object, "b");
  EXPECT_EQ(1u, object.size());
}

// Fractions are cut towards zero before the range matters, so -0.5 becomes 0 and fits even the
// unsigned type, while -3 does not. 1e19 lies above the signed 64-bit maximum of about 9.22e18 but
// below the unsigned one of about 1.84e19, so only the unsigned read accepts it. 2147483648 is one
// more than a 32-bit int holds. Booleans and quoted digits are not numbers here.
TEST(JsonReadTest, NumbersConvertOnlyWhenTheyFit) {
  struct Case {
    char const* text;
    boost::optional<std::int64_t> int64;
    boost::optional<std::uint64_t> uint64;
    boost::optional<int> int32;
  } const cases[] = {
      {"42", 42, 42u, 42},
      {"-3", -3, boost::none, -3},
      {"7.9", 7, 7u, 7},
      {"-0.5", 0, 0u, 0},
      {"9223372036854775807", 9223372036854775807LL, 9223372036854775807ULL, boost::none},
      {"-9223372036854775808", -9223372036854775807LL - 1, boost::none, boost::none},
      {"18446744073709551615", boost::none, 18446744073709551615ULL, boost::none},
      {"1e19", boost::none, 10000000000000000000ULL, boost::none},
      {"1e300", boost::none, boost::none, boost::none},
      {"-1e300", boost::none, boost::none, boost::none},
      {"2147483648", 2147483648LL, 2147483648ULL, boost::none},
      {"true", boost::none, boost::none, boost::none},
      {"\"12\"", boost::none, boost::none, boost::none},
      {"null", boost::none, boost::none, boost::none},
      {"[1]", boost::none, boost::none, boost::none},
      {"{\"a\":1}", boost::none, boost::none, boost::none},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.text);
    Json::Value const value = parsed(c.text);
    EXPECT_EQ(c.int64, jsonInt64(value));
    EXPECT_EQ(c.uint64, jsonUint64(value));
    EXPECT_EQ(c.int32, jsonInt(value));
  }
}

// The strict reads accept only their own type, while jsonText also renders scalars: 12 gives "12"
// as text but none as a string. For null, arrays and objects it gives an empty text.
TEST(JsonReadTest, TextAndBooleansKeepToTheirTypes) {
  struct Case {
    char const* text;
    boost::optional<std::string> string;
    std::string asText;
    boost::optional<bool> boolean;
    boost::optional<double> real;
  } const cases[] = {
      {"\"abc\"", std::string("abc"), "abc", boost::none, boost::none},
      {"12", boost::none, "12", boost::none, 12.0},
      {"true", boost::none, "true", true, boost::none},
      {"null", boost::none, "", boost::none, boost::none},
      {"[\"abc\"]", boost::none, "", boost::none, boost::none},
      {"{\"abc\":1}", boost::none, "", boost::none, boost::none},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.text);
    Json::Value const value = parsed(c.text);
    EXPECT_EQ(c.string, jsonString(value));
    EXPECT_EQ(c.asText, jsonText(value));
    EXPECT_EQ(c.boolean, jsonBool(value));
    EXPECT_EQ(c.real, jsonDouble(value));
  }
}

}  // namespace
}  // namespace Base

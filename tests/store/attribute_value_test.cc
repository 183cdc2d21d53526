/*
 * Checks a value that holds one integer, float or text: how it converts to the other forms, when
 * two are equal, and how it comes through copies, moves and assignments. The tests feed it tables
 * or lists of inputs and compare its readings with literals or with what printf and strtoll give.
 * Each test builds its own values, so they need no order among themselves.
 */
#include "core/store/attribute_value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace {

using Base::AttributeValue;

// One input with the readings expected of it. In the rows, type is 0 for an integer, 1 for a float
// and 2 for a text, so a change to those numbers fails here.
struct ConversionCase {
  char const* name;
  AttributeValue value;
  int type;
  std::int64_t asInt;
  float asFloat;
  std::string asText;
};

TEST(AttributeValueTest, ConvertsByTheTable) {
  // A number equal to zero reads as empty text, while the text "0" stays "0". Texts give their
  // leading number: "\t-3.5e1z" is -3 as an integer, which stops at the point, and -35 as a float,
  // which takes the exponent too.
  ConversionCase const cases[] = {
      {"int zero", AttributeValue(std::int64_t(0)), 0, 0, 0.0f, ""},
      {"int", AttributeValue(std::int64_t(42)), 0, 42, 42.0f, "42"},
      {"negative int", AttributeValue(std::int64_t(-7)), 0, -7, -7.0f, "-7"},
      {"int64 min", AttributeValue(std::numeric_limits<std::int64_t>::min()), 0,
       std::numeric_limits<std::int64_t>::min(), -9.223372e18f,
       "-9223372036854775808"},
      {"uint64 max keeps the bits", AttributeValue(~std::uint64_t(0)), 0, -1,
       -1.0f, "-1"},
      {"float zero", AttributeValue(0.0f), 1, 0, 0.0f, ""},
      {"negative float zero", AttributeValue(-0.0f), 1, 0, -0.0f, ""},
      {"float", AttributeValue(2.75f), 1, 2, 2.75f, "2.75"},
      {"negative float", AttributeValue(-2.75f), 1, -2, -2.75f, "-2.75"},
      {"float %g six digits", AttributeValue(1234567.0f), 1, 1234567, 1234567.0f,
       "1.23457e+06"},
      {"small float", AttributeValue(0.0001f), 1, 0, 0.0001f, "0.0001"},
      {"smaller float", AttributeValue(0.00001f), 1, 0, 0.00001f, "1e-05"},
      {"string zero", AttributeValue("0"), 2, 0, 0.0f, "0"},
      {"blanks digits letters", AttributeValue("  42abc"), 2, 42, 42.0f,
       "  42abc"},
      {"letter first", AttributeValue("x12"), 2, 0, 0.0f, "x12"},
      {"decimal string", AttributeValue("12.5"), 2, 12, 12.5f, "12.5"},
      {"signed string", AttributeValue("\t-3.5e1z"), 2, -3, -35.0f,
       "\t-3.5e1z"},
      {"plus sign", AttributeValue("+8"), 2, 8, 8.0f, "+8"},
      {"empty string", AttributeValue(""), 2, 0, 0.0f, ""},
  };
  for (ConversionCase const& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.type, c.value.type());
    EXPECT_EQ(c.asInt, c.value.toInt64());
    // Allows a difference of four units in the last place and takes 0.0f and -0.0f as equal, so
    // the sign of a zero is not tested here.
    EXPECT_FLOAT_EQ(c.asFloat, c.value.toFloat());
    EXPECT_EQ(c.asText, c.value.toString());
  }
}

// The format %g keeps six significant digits, so 999999.5f becomes 1e+06 and 123456.7f becomes
// 123457. Zero cannot join the list: its text is empty, where %g would print 0.
TEST(AttributeValueTest, FloatTextMatchesPrintfG) {
  float const values[] = {1.0f,    0.1f,      -123.456f, 1e-10f,  3.4e38f,
                          1e6f,    999999.5f, 123456.7f, 5e-5f,   -1e20f,
                          1.5e-45f};
  for (float value : values) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "%g", static_cast<double>(value));
    EXPECT_EQ(expected, AttributeValue(value).toString()) << value;
  }
  // C lets printf add more to the text of a NaN, so the special values are compared with fixed
  // words.
  EXPECT_EQ("nan", AttributeValue(std::numeric_limits<float>::quiet_NaN())
                       .toString());
  EXPECT_EQ("-inf", AttributeValue(-std::numeric_limits<float>::infinity())
                        .toString());
}

// Converting a float to an integer type that cannot hold it is undefined in C++, so the range has
// to be tested first: NaN gives 0, and a value beyond either end gives that end, as -1e30f gives
// the minimum.
TEST(AttributeValueTest, FloatsOutsideTheIntegerRangeDoNotOverflow) {
  EXPECT_EQ(0, AttributeValue(std::numeric_limits<float>::quiet_NaN()).toInt64());
  EXPECT_EQ(std::numeric_limits<std::int64_t>::max(),
            AttributeValue(std::numeric_limits<float>::infinity()).toInt64());
  EXPECT_EQ(std::numeric_limits<std::int64_t>::min(),
            AttributeValue(-1e30f).toInt64());
  // Clamped like strtoll.
  EXPECT_EQ(std::numeric_limits<std::int64_t>::max(),
            AttributeValue("99999999999999999999").toInt64());
}

// One variable goes from integer to text and back, so a type or text left over from the previous
// value would show.
TEST(AttributeValueTest, AssignmentTakesTypeAndValue) {
  AttributeValue value(std::int64_t(5));
  value = AttributeValue("text");
  EXPECT_EQ(AttributeValue::String, value.type());
  EXPECT_EQ("text", value.toString());
  value = AttributeValue(std::int64_t(9));
  EXPECT_EQ(AttributeValue::Integer, value.type());
  EXPECT_EQ(9, value.toInt64());
  AttributeValue copy(value);
  EXPECT_EQ(value, copy);
}

// Texts up to 15 bytes are kept in the value, longer ones in a block of
// their own: every size on both sides of the limit survives copies, moves
// and assignments in both directions, and reads its number from the text.
TEST(AttributeValueTest, TextsOfEverySizeSurviveCopiesAndMoves) {
  // A NUL inside a text needs the explicit length: without it "with\0nul" would end after four
  // bytes.
  std::string const texts[] = {
      "", "7", "-12 apples", std::string(14, 'x'), "123456789012345",
      "1234567890123456", std::string("with\0nul", 8), std::string(300, 'y'),
      std::string("  42 and a long tail\0after", 27)};
  for (std::string const& text : texts) {
    SCOPED_TRACE(text.size());
    AttributeValue const value(text);
    EXPECT_EQ(AttributeValue::String, value.type());
    EXPECT_EQ(text, value.toString());
    // strtoll skips blanks, stops at the first character that is no digit and gives 0 where no
    // number leads, so "-12 apples" is -12.
    EXPECT_EQ(std::strtoll(text.c_str(), nullptr, 10), value.toInt64());

    AttributeValue copy(value);
    EXPECT_EQ(value, copy);
    AttributeValue moved(std::move(copy));
    EXPECT_EQ(text, moved.toString());
    EXPECT_EQ(AttributeValue::String, copy.type());  // moved-from: empty text
    EXPECT_EQ("", copy.toString());

    // Nine texts make 81 pairs, so a short text replaces a long one and the reverse, first from a
    // named value, then from a temporary.
    for (std::string const& other : texts) {
      AttributeValue target(other);
      target = value;
      EXPECT_EQ(text, target.toString());
      target = AttributeValue(other);
      EXPECT_EQ(other, target.toString());
      EXPECT_EQ(text == other, target == value);
    }
    AttributeValue number(std::int64_t(3));
    number = value;
    EXPECT_EQ(value, number);
    number = AttributeValue(2.5f);
    EXPECT_EQ(AttributeValue::Float, number.type());
    EXPECT_EQ(value, moved);
    // The reference makes this a self-assignment: an operator that let go of its old text before
    // copying the new one would lose it here.
    AttributeValue& self = moved;
    moved = self;
    EXPECT_EQ(text, moved.toString());
  }
}

// Values of different types differ even where their readings agree, as 4 and "4" do. The prefix
// row sets 16 bytes against 15, one on each side of the limit for texts kept in the value.
TEST(AttributeValueTest, EqualityNeedsTheSameTypeAndValue) {
  struct Case {
    char const* name;
    AttributeValue a;
    AttributeValue b;
    bool equal;
  } const cases[] = {
      {"same integer", AttributeValue(std::int64_t(4)), AttributeValue(4), true},
      {"integer and float", AttributeValue(4), AttributeValue(4.0f), false},
      {"integer and its text", AttributeValue(4), AttributeValue("4"), false},
      {"float zero signs", AttributeValue(0.0f), AttributeValue(-0.0f), true},
      {"NaN", AttributeValue(std::numeric_limits<float>::quiet_NaN()),
       AttributeValue(std::numeric_limits<float>::quiet_NaN()), false},
      {"texts differing after a NUL", AttributeValue(std::string("a\0b", 3)),
       AttributeValue(std::string("a\0c", 3)), false},
      {"text and its prefix", AttributeValue("sixteen bytes ok"),
       AttributeValue("sixteen bytes o"), false},
      {"empty text and zero", AttributeValue(""), AttributeValue(0), false},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(c.equal, c.a == c.b) << c.name;
    EXPECT_EQ(c.equal, c.b == c.a) << c.name;
  }
}

TEST(AttributeValueTest, NullIsIntegerZero) {
  EXPECT_EQ(AttributeValue::Integer, AttributeValue::null().type());
  EXPECT_EQ(0, AttributeValue::null().toInt64());
  EXPECT_EQ("", AttributeValue::null().toString());
  // Equal addresses mean that null() returns a reference to one lasting object, not a fresh value.
  EXPECT_EQ(&AttributeValue::null(), &AttributeValue::null());
}

}  // namespace

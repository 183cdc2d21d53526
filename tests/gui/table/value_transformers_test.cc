/*
 * Checks the functions that turn counts, times, dates and other values into the texts of the
 * interface. Most cases sit at the edges: zero, a missing value, and fractions that must be cut
 * off, not rounded up.
 */
#include "gui/table/value_transformers.h"

#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

namespace Tulk {
namespace {

TEST(ValueTransformersTest, SongCounts) {
  struct Case {
    std::uint64_t count;
    char const* text;
  } const cases[] = {{0, "0 song"}, {1, "1 song"}, {2, "2 songs"}, {50000, "50000 songs"}};
  for (Case const& c : cases) EXPECT_EQ(arrayCountText(c.count), QString(c.text)) << c.count;
}

// Emptiness is decided on the milliseconds, before they are cut to seconds: 0 gives no text, yet
// 999 gives "00:00".
TEST(ValueTransformersTest, Durations) {
  struct Case {
    std::optional<int> milliseconds;
    char const* text;
  } const cases[] = {
      {59999, "00:59"},    // a millisecond short of a minute
      {61000, "01:01"},    // a minute and a second
      {3600000, "60:00"},  // an hour is not wrapped into hours
      {0, ""},
      {std::nullopt, ""},
      {999, "00:00"},
  };
  for (Case const& c : cases)
    EXPECT_EQ(millisecondsToTimeText(c.milliseconds), QString(c.text))
        << c.milliseconds.value_or(-1);
}

// Here the input is in seconds, and zero is shown as "00:00" instead of vanishing. 125.9 is cut to
// 125, which is 2 * 60 + 5.
TEST(ValueTransformersTest, Intervals) {
  struct Case {
    double seconds;
    char const* text;
  } const cases[] = {{125.9, "02:05"}, {0.0, "00:00"}, {3599.99, "59:59"}, {6000.0, "100:00"}};
  for (Case const& c : cases) EXPECT_EQ(intervalText(c.seconds), QString(c.text)) << c.seconds;
}

TEST(ValueTransformersTest, NumbersThatVanishAtZero) {
  EXPECT_EQ(numberIfNotZeroText(0), QString());
  EXPECT_EQ(numberIfNotZeroText(std::nullopt), QString());
  EXPECT_EQ(numberIfNotZeroText(7), QStringLiteral("7"));
  EXPECT_EQ(numberIfNotZeroText(-12), QStringLiteral("-12"));
}

TEST(ValueTransformersTest, RefreshCaptionAndRatingImage) {
  EXPECT_EQ(refreshTextIfNotSpinning(true), QStringLiteral("Refresh"));
  EXPECT_EQ(refreshTextIfNotSpinning(false), QString());
  EXPECT_EQ(ratingImageName(), QStringLiteral("thumbsup"));
}

TEST(ValueTransformersTest, DatesAreCutToWholeSecondsInTheLocaleShortForm) {
  // The expected text is built with the current default locale, so the test does not depend on the
  // machine's date format.
  auto shortForm = [](qint64 seconds) {
    return QLocale().toString(QDateTime::fromSecsSinceEpoch(seconds), QLocale::ShortFormat);
  };
  // Zero stands for no date and gives an empty text, not the first day of 1970.
  EXPECT_EQ(calendarTimeText(0), QString());
  EXPECT_EQ(calendarTimeText(1999999), shortForm(1));
  // Truncation goes toward zero before 1970 as well.
  EXPECT_EQ(calendarTimeText(-1999999), shortForm(-1));
  // The input counts microseconds: 1700000000000000 / 1000000 = 1700000000 seconds.
  EXPECT_EQ(calendarTimeText(1700000000000000LL), shortForm(1700000000));
}

}  // namespace
}  // namespace Tulk

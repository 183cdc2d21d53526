/*
 * Feeds small JSON texts to readLibrarySongs and readLibraryPage and checks what comes out. The
 * song tests go through recordOf, which wraps the members under test in a one-song array; numberOf
 * and textOf then look a value up by key and give "-" when the record lacks it, so a table row can
 * expect absence as plainly as a value. The page test works one level up, where the outer shape of
 * an answer decides whether there is a page at all.
 */
#include "core/googleplay/library_song_record.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/base/json_parser.h"
#include "core/googleplay/library_page.h"

namespace Tulk {
namespace {

// A text that does not parse marks the test failed but does not stop it: gtest's ASSERT macros
// need a void function, and this one returns the value.
Json::Value parsed(std::string const& text) {
  Json::Value value;
  EXPECT_TRUE(Base::parseJson(text, &value)) << text;
  return value;
}

// The one song object's record, or an empty id when none came out.
LibrarySongRecord recordOf(std::string const& members) {
  // The members are pasted right after the id, so they start with a comma or are empty:
  // ",\"year\":3" gives [{"id":"a-1","year":3}].
  std::vector<LibrarySongRecord> records =
      readLibrarySongs(parsed("[{\"id\":\"a-1\"" + members + "}]"));
  return records.empty() ? LibrarySongRecord() : records[0];
}

std::string numberOf(LibrarySongRecord const& record, std::string const& key) {
  for (auto const& number : record.numbers)
    if (key == number.first) return std::to_string(number.second);
  return "-";
}

std::string textOf(LibrarySongRecord const& record, std::string const& key) {
  for (auto const& text : record.texts)
    if (key == text.first) return text.second;
  return "-";
}

// The upper bound is 2^63-1: 9223372036854775807 is kept and 9223372036854775808 is left out, not
// wrapped or clamped. What counts is the value, not its spelling, so 3.0 reads as 3 while 2.5 is
// left out.
TEST(LibrarySongRecordTest, NumbersAreIntegralAndFitBetweenZeroAndTheSignedRange) {
  struct Case {
    char const* value;
    char const* expected;  // "-" for left out
  } const cases[] = {
      {"3", "3"},
      {"3.0", "3"},
      {"9223372036854775807", "9223372036854775807"},
      {"0", "0"},
      {"2.5", "-"},
      {"-1", "-"},
      {"-9223372036854775808", "-"},
      {"9223372036854775808", "-"},
      {"18446744073709551615", "-"},
      {"1e19", "-"},
      {"1e300", "-"},
      {"1e308", "-"},
      {"-1e308", "-"},
      {"\"3\"", "-"},
      {"true", "-"},
      {"null", "-"},
      {"[3]", "-"},
      {"{\"n\":3}", "-"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.value);
    LibrarySongRecord const record = recordOf(std::string(",\"year\":") + c.value);
    // Without this check a dropped song would pass the "-" rows, because recordOf's default record
    // has no numbers either.
    ASSERT_EQ(record.id, "a-1");
    EXPECT_EQ(numberOf(record, "year"), c.expected);
  }
  // A disc 0 is the first disc.
  EXPECT_EQ(numberOf(recordOf(",\"disc\":0"), "disc"), "1");
  // Only zero is raised to 1; a negative disc is left out like other negative numbers.
  EXPECT_EQ(numberOf(recordOf(",\"disc\":-1"), "disc"), "-");
}

// An empty expectation differs from "-": the field is there but holds no text, as for
// artistMatchedId [1]. For matchedKey, an absent, object or array matchedId falls back to the
// song's id, whereas "0", 0 and null give an empty key.
TEST(LibrarySongRecordTest, TextsAreScalarsAsTheServiceWritesThem) {
  struct Case {
    char const* members;
    char const* key;
    char const* expected;  // "-" for left out
  } const cases[] = {
      {",\"title\":\"T\"", "title", "T"},
      {",\"title\":5", "title", "5"},
      {",\"title\":true", "title", "true"},
      {",\"title\":null", "title", "-"},
      {",\"title\":[\"T\"]", "title", "-"},
      {",\"title\":{\"t\":1}", "title", "-"},
      {",\"artistMatchedId\":[1]", "artistId", ""},
      {",\"albumMatchedId\":7", "albumId", "7"},
      {",\"albumArtUrl\":\"//a/b\"", "albumArtUrl", "http://a/b"},
      {",\"albumArtUrl\":{}", "albumArtUrl", "-"},
      {"", "matchedKey", "a-1"},
      {",\"matchedId\":\"0\"", "matchedKey", ""},
      {",\"matchedId\":0", "matchedKey", ""},
      {",\"matchedId\":null", "matchedKey", ""},
      {",\"matchedId\":{\"m\":1}", "matchedKey", "a-1"},
      {",\"matchedId\":[\"m\"]", "matchedKey", "a-1"},
      {",\"playlistEntryId\":\"e\"", "entryId", "e"},
      {",\"playlistEntryId\":[\"e\"]", "entryId", "a-1"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.members);
    LibrarySongRecord const record = recordOf(c.members);
    ASSERT_EQ(record.id, "a-1");
    std::string const key = c.key;
    // These two are read from the record itself, not looked up among its texts.
    if (key == "matchedKey")
      EXPECT_EQ(record.matchedKey, c.expected);
    else if (key == "entryId")
      EXPECT_EQ(record.entryId(), c.expected);
    else
      EXPECT_EQ(textOf(record, key), c.expected);
  }
}

// Of the eleven entries two survive, in their order; a numeric id counts and becomes the text
// "42".
TEST(LibrarySongRecordTest, OnlyObjectsWithAnIdAreSongs) {
  std::vector<LibrarySongRecord> const records = readLibrarySongs(parsed(
      "[1,\"x\",null,[],true,{\"title\":\"t\"},{\"id\":\"\"},{\"id\":[\"a\"]},{\"id\":{}},"
      "{\"id\":42},{\"id\":\"b-2\"}]"));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].id, "42");
  EXPECT_EQ(records[1].id, "b-2");
  // The last of these would be a song inside an array, but a bare object is not taken as a list of
  // one.
  for (char const* notArray : {"null", "5", "\"a\"", "{\"id\":\"a-1\"}"})
    EXPECT_TRUE(readLibrarySongs(parsed(notArray)).empty()) << notArray;
}

// A missing or null playlist is an empty page, but one of another type refuses the whole answer.
// The entries are not filtered here: the stray 1 in the first row still counts, giving 2.
TEST(LibraryPageTest, APageOfAnotherShapeIsRefused) {
  struct Case {
    char const* answer;
    bool read;
    std::size_t songs;
    char const* token;
  } const cases[] = {
      {"{\"playlist\":[{\"id\":\"a\"},1],\"continuationToken\":\"2\"}", true, 2, "2"},
      {"{}", true, 0, ""},
      {"{\"playlist\":null,\"continuationToken\":null}", true, 0, ""},
      {"{\"playlist\":[],\"continuationToken\":17}", true, 0, "17"},
      {"{\"playlist\":{}}", false, 0, ""},
      {"{\"playlist\":7}", false, 0, ""},
      {"{\"playlist\":\"a\"}", false, 0, ""},
      {"{\"playlist\":[],\"continuationToken\":[\"2\"]}", false, 0, ""},
      {"{\"playlist\":[],\"continuationToken\":{}}", false, 0, ""},
      {"[{\"playlist\":[]}]", false, 0, ""},
      {"5", false, 0, ""},
      {"null", false, 0, ""},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.answer);
    Json::Value const answer = parsed(c.answer);
    boost::optional<LibraryPage> const page = readLibraryPage(answer);
    ASSERT_EQ(static_cast<bool>(page), c.read);
    // For refused rows the songs and token columns are placeholders and go unchecked.
    if (!page) continue;
    ASSERT_TRUE(page->songs->isArray());
    EXPECT_EQ(page->songs->size(), c.songs);
    EXPECT_EQ(page->continuationToken, c.token);
  }
}

}  // namespace
}  // namespace Tulk

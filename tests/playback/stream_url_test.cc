/*
 * Pins down how the query of a stream URL is read and what of a URL may reach a log. The range and
 * expiry tests each walk a table of URLs, passing the URL as the failure message so that a failing
 * row names itself; the log test compares single results.
 */
#include "core/playback/stream_url.h"

#include <gtest/gtest.h>

namespace Tulk {
namespace {

// The URL names its last byte, the result the one after it, so 0-999 becomes 0 and 1000. An
// unreadable last byte keeps the first and gives end 0, while an end beyond int clears both.
TEST(StreamUrlTest, RangeIsTheHalfOpenSpanOfTheNamedBytes) {
  struct Case {
    char const* url;
    int first;
    int end;
  } cases[] = {
      {"http://h/p?id=1&range=0-999&expire=5", 0, 1000},
      {"http://h/p?id=1&range=1000-1999", 1000, 2000},
      {"http://h/p?id=1&range=2000-2999&x=1", 2000, 3000},
      {"http://h/p?id=1&range=7-7", 7, 8},              // one byte
      {"http://h/p?id=1", 0, 0},                        // none
      {"http://h/p?range=0-999", 0, 0},                 // not after '&'
      {"http://h/p?id=1&range=x-9", 0, 0},              // first unreadable
      {"http://h/p?id=1&range=100", 100, 0},            // last missing
      {"http://h/p?id=1&range=100-", 100, 0},           // last unreadable
      {"http://h/p?id=1&range=0-2147483646", 0, 2147483647},
      {"http://h/p?id=1&range=0-2147483647", 0, 0},     // end would not fit
      {"http://h/p?id=1&range=99999999999-1", 0, 0},    // first does not fit
  };
  for (auto const& c : cases) {
    EXPECT_EQ(std::make_pair(c.first, c.end), streamUrlRange(c.url)) << c.url;
  }
}

// The name must match from its start, so fexpire is passed over and a later expire still counts.
// Without digits the result is 0, as for a missing parameter.
TEST(StreamUrlTest, ExpiryIsTheNumberOfTheExpireParameter) {
  struct Case {
    char const* url;
    long long expiry;
  } cases[] = {
      {"http://h/p?id=1&expire=1700000123&sig=a", 1700000123LL},
      {"http://h/p?expire=42", 42},                 // first and last parameter
      {"http://h/p?id=1&expire=12ab&x", 12},        // leading digits
      {"http://h/p?id=1&expire=&x=1", 0},
      {"http://h/p?id=1&fexpire=99&x=1", 0},        // another parameter's name
      {"http://h/p?id=1&fexpire=99&expire=7", 7},
      {"http://h/p?id=1", 0},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(c.expiry, streamUrlExpiry(c.url)) << c.url;
  }
}

// The cut falls at the query or the fragment; a URL with neither stays as it is.
TEST(StreamUrlTest, LoggedUrlsKeepNoQuery) {
  EXPECT_EQ("https://r3.example/videoplayback",
            urlForLog("https://r3.example/videoplayback?id=1&signature=SECRET&key=k"));
  EXPECT_EQ("http://h/a", urlForLog("http://h/a#frag"));
  EXPECT_EQ("http://h/a", urlForLog("http://h/a"));
}

}  // namespace
}  // namespace Tulk

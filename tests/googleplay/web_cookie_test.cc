/*
 * Checks the cookie type and the JSON document that cookies are stored in. Cookies are property
 * maps: a header is built from those whose domain ends in the one asked for, and a list of them is
 * written to a document and read back as plain maps. Reading has to cope with JSON of any shape,
 * so most document cases feed it something other than a list of cookies.
 */
#include "core/contracts/web_cookie.h"

#include <gtest/gtest.h>

namespace Tulk {
namespace {

WebCookie cookie(std::string const& name, std::string const& value,
                 std::string const& domain) {
  return WebCookie({{"Name", name}, {"Value", value}, {"Domain", domain}});
}

TEST(WebCookieTest, PropertiesAndValidity) {
  WebCookie empty;
  EXPECT_EQ("", empty.name());
  EXPECT_EQ("", empty.value());
  EXPECT_EQ("", empty.property("Path"));
  EXPECT_FALSE(empty.isValid());

  EXPECT_FALSE(WebCookie(std::map<std::string, std::string>{{"Name", ""}, {"Value", "v"}}).isValid());
  // Validity hangs on a name that is not empty; a missing value reads as "" and does no harm.
  WebCookie token(std::map<std::string, std::string>{{"Name", "xt"}});
  EXPECT_TRUE(token.isValid());
  EXPECT_EQ("", token.value());
}

TEST(WebCookieTest, CookieHeaderSelectsByDomainSuffix) {
  struct Case {
    char const* name;
    std::vector<WebCookie> cookies;
    std::string domain;
    std::string header;
  };
  // The test is a plain, case-sensitive comparison of the end of the cookie's domain. "xd.com"
  // therefore matches "d.com", while "d.com" is too short to end in ".d.com". The empty domain is
  // the end of every string and so selects even a cookie that has none. Order and repeated names
  // are kept, and each pair, the last included, is followed by "; ".
  std::vector<Case> const cases = {
      {"empty list", {}, ".d.com", ""},
      {"no match", {cookie("a", "1", ".other.com")}, ".d.com", ""},
      {"exact domain", {cookie("a", "1", ".d.com")}, ".d.com", "a=1; "},
      {"suffix without dot boundary", {cookie("a", "1", "xd.com")}, "d.com",
       "a=1; "},
      {"one byte shorter", {cookie("a", "1", "d.com")}, ".d.com", ""},
      {"case differs", {cookie("a", "1", ".D.com")}, ".d.com", ""},
      {"no domain", {WebCookie({{"Name", "a"}, {"Value", "1"}})}, ".d.com", ""},
      {"no domain, empty domain asked",
       {WebCookie({{"Name", "a"}, {"Value", "1"}})}, "", "a=1; "},
      {"same name twice in order",
       {cookie("a", "1", ".d.com"), cookie("b", "2", "x.d.com"),
        cookie("a", "3", ".d.com")},
       ".d.com", "a=1; b=2; a=3; "},
      {"empty value", {cookie("a", "", ".d.com")}, ".d.com", "a=; "},
  };
  for (Case const& c : cases)
    EXPECT_EQ(c.header, WebCookie::cookieHeader(c.cookies, c.domain)) << c.name;
}

TEST(WebCookieTest, DocumentRoundTrip) {
  // The cookie without properties is written as null and read back as an empty map, so the entries
  // after it would keep their positions.
  std::vector<WebCookie> cookies = {cookie("a", "1", "d"), WebCookie()};
  std::string const document = writeCookieDocument(cookies);
  EXPECT_EQ("[{\"Domain\":\"d\",\"Name\":\"a\",\"Value\":\"1\"},null]\n", document);

  auto read = readCookieDocument(document);
  ASSERT_EQ(2u, read.size());
  EXPECT_EQ(cookies[0].properties(), read[0]);
  EXPECT_TRUE(read[1].empty());
}

TEST(WebCookieTest, DocumentEdgeCases) {
  // An empty list is written as null, not as [], and the reader takes null for no cookies.
  EXPECT_EQ("null\n", writeCookieDocument({}));
  struct Case {
    char const* document;
    std::size_t cookies;
  };
  std::string const deep = std::string(1100, '[') + std::string(1100, ']');
  for (Case const& c : std::vector<Case>{{deep.c_str(), 0},
                                         {"null", 0},
                                         {"{\"Name\":\"a\"}", 0},
                                         {"\"text\"", 0},
                                         {"not json", 0},
                                         {"[1,\"x\",{\"Name\":\"a\"}]", 1}})
    EXPECT_EQ(c.cookies, readCookieDocument(c.document).size()) << c.document;

  // Member values read as text; nested values are skipped.
  auto read = readCookieDocument(
      "[{\"n\":null,\"b\":true,\"i\":12,\"s\":\"x\",\"o\":{},\"a\":[]}]");
  ASSERT_EQ(1u, read.size());
  // A null member stays as an empty text, whereas the object "o" and the array "a" leave no key
  // behind.
  std::map<std::string, std::string> const expected = {
      {"n", ""}, {"b", "true"}, {"i", "12"}, {"s", "x"}};
  EXPECT_EQ(expected, read[0]);
}

// The keychain item is outside input: a document of any shape gives the
// cookies it holds in the written form and skips the rest.
TEST(WebCookieTest, DocumentsOfTheWrongShapeKeepWhatIsACookie) {
  typedef std::map<std::string, std::string> Properties;
  struct Case {
    char const* document;
    std::vector<Properties> cookies;
  };
  // A list entry that is neither an object nor null is dropped, while null gives an empty map.
  // Within an object only the nested members go, so a cookie can end up with no properties but
  // still counts. Whole numbers keep their digits while they fit 64 bits: 9223372036854775808
  // (2^63) fits unsigned, but 18446744073709551616 (2^64) does not and comes out as a rounded
  // floating-point text.
  std::vector<Case> const cases = {
      {"[]", {}},
      {"42", {}},
      {"18446744073709551616", {}},
      {"\"[{\\\"Name\\\":\\\"a\\\"}]\"", {}},
      {"true", {}},
      {"{\"0\":{\"Name\":\"a\"}}", {}},
      {"[[{\"Name\":\"a\"}]]", {}},
      {"[7,\"x\",false,[],{\"Name\":\"a\"},null]", {{{"Name", "a"}}, {}}},
      {"[{\"Name\":[\"a\"],\"Value\":{\"v\":\"1\"},\"Domain\":\"d\"}]", {{{"Domain", "d"}}}},
      {"[{\"Name\":{\"Name\":{\"Name\":\"a\"}}}]", {{}}},
      {"[{\"Name\":18446744073709551616,\"Value\":-9223372036854775809}]",
       {{{"Name", "1.8446744073709552e+19"}, {"Value", "-9.2233720368547758e+18"}}}},
      {"[{\"Name\":9223372036854775808,\"Value\":-9223372036854775808}]",
       {{{"Name", "9223372036854775808"}, {"Value", "-9223372036854775808"}}}},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(c.cookies, readCookieDocument(c.document)) << c.document;
  }
}

}  // namespace
}  // namespace Tulk

/*
 * Feeds JSON texts to the parser and checks both the verdict and what is left in the output value.
 * One test covers a table of well-formed and malformed texts, the other nesting past the depth
 * limit, where failure must come back as false and a message.
 */
#include "core/base/json_parser.h"

#include <string>

#include <gtest/gtest.h>
#include <json/value.h>

namespace Base {
namespace {

// Wraps inner in depth brackets on each side: depth 3 with "[", "]" and "1" gives "[[[1]]]".
std::string nested(int depth, char open, char close, std::string const& inner) {
  return std::string(depth, open) + inner + std::string(depth, close);
}

TEST(JsonParserTest, ReadsAsTheClassicReaderDoes) {
  struct Case {
    std::string text;
    bool parses;
  } const cases[] = {
      {"{\"a\":[1,2.5,\"x\",null,true]}", true},
      {"/* note */ [1] // trailing", true},
      {"42", true},
      {"[1] trailing text is ignored", true},
      {"[1,2,]", false},
      {"{\"a\":1,}", false},
      {"['single']", false},
      {"", false},
      {"not json", false},
      {nested(JsonParser::kDepthLimit - 1, '[', ']', "1"), true},
  };
  JsonParser parser;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    // Starts as 7, not null, so the null check below proves that a failed parse overwrites the
    // caller's old value.
    Json::Value root(7);
    EXPECT_EQ(c.parses, parser.parse(c.text.data(), c.text.data() + c.text.size(), &root));
    if (!c.parses) {
      EXPECT_TRUE(root.isNull());
    }
  }
}

TEST(JsonParserTest, NestingBeyondTheLimitFailsInsteadOfThrowing) {
  std::string const deepArray = nested(JsonParser::kDepthLimit + 200, '[', ']', "");
  std::string deepObject;
  for (int i = 0; i < 2000; ++i) deepObject += "{\"a\":";
  deepObject += "0" + std::string(2000, '}');
  // The last text puts a good member before the deep one; root must still end up null, with no
  // partial result.
  for (std::string const& text :
       {deepArray, deepObject, nested(100000, '[', ']', "1"),
        "{\"ok\":1,\"deep\":" + deepArray + "}"}) {
    Json::Value root;
    std::string errors;
    EXPECT_FALSE(parseJson(text, &root, &errors));
    EXPECT_TRUE(root.isNull());
    EXPECT_NE(errors.find("stackLimit"), std::string::npos) << errors;
  }
  // The parser stays usable after a failure.
  JsonParser parser;
  Json::Value root;
  EXPECT_FALSE(parser.parse(deepArray.data(), deepArray.data() + deepArray.size(), &root));
  std::string const fine = "{\"a\":1}";
  ASSERT_TRUE(parser.parse(fine.data(), fine.data() + fine.size(), &root));
  EXPECT_EQ(1, root["a"].asInt());
}

}  // namespace
}  // namespace Base

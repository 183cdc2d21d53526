#include "core/googleplay/answer_patch.h"

#include <gtest/gtest.h>

namespace Tulk {
namespace {

TEST(AnswerPatchTest, FillsElisionsOutsideStrings) {
  struct Case {
    char const* text;
    char const* patched;
  };
  std::vector<Case> const cases = {
      {"[1,,2]", "[1,0,2]"},
      {",,,", ",0,0,"},
      {"[,]", "[0,0]"},
      {"[]", "0"},
      {"[[],[]]", "[0,0]"},
      {"[[[]]]", "[[0]]"},
      {"[,,1,]", "[0,0,1,0]"},
      {"[,[],]", "[0,0,0]"},
      {"[ ]", "[ ]"},  // only the exact two characters are an empty array
      // Strings keep their text, escaped quotes included.
      {"[\"a,,b\",,\"[]\"]", "[\"a,,b\",0,\"[]\"]"},
      {"[\"x\\\",,\",,]", "[\"x\\\",,\",0,0]"},
      {"[\"\\\\\",,]", "[\"\\\\\",0,0]"},
      {"{\"t\":\"[,]\"}", "{\"t\":\"[,]\"}"},
      // An unterminated string runs to the end.
      {"[\",,", "[\",,"},
      {"", ""},
  };
  for (Case const& c : cases)
    EXPECT_EQ(c.patched, patchJsArrayAnswer(c.text)) << c.text;
}

}  // namespace
}  // namespace Tulk

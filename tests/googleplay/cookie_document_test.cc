/*
 * Parses small JSON texts and compares the property maps cookieMapsFromDocument makes of each with
 * the expected list, order included.
 */
#include "core/googleplay/cookie_document.h"

#include <gtest/gtest.h>

#include <string>

#include "core/base/json_parser.h"

namespace Tulk {
namespace {

typedef std::vector<std::map<std::string, std::string>> Maps;

TEST(CookieDocumentTest, ScalarsBecomePropertiesAndTheRestIsLeftOut) {
  struct Case {
    char const* document;
    // One map per array element, empty where the element is no object: four such elements give
    // four empty maps, a document that is no array gives no map.
    Maps expected;
  } const cases[] = {
      {"[{\"Name\":\"SID\",\"Value\":\"s\"}]", {{{"Name", "SID"}, {"Value", "s"}}}},
      {"[{\"Name\":\"n\",\"Value\":null,\"Secure\":true,\"Expires\":17}]",
       {{{"Name", "n"}, {"Value", ""}, {"Secure", "true"}, {"Expires", "17"}}}},
      {"[{\"Name\":[\"n\"],\"Value\":{\"v\":1},\"Domain\":\".d\"}]", {{{"Domain", ".d"}}}},
      {"[{\"Value\":18446744073709551616}]", {{{"Value", "1.8446744073709552e+19"}}}},
      {"[1,\"x\",null,[]]", {{}, {}, {}, {}}},
      {"{\"Name\":\"SID\"}", {}},
      {"\"cookies\"", {}},
      {"5", {}},
      {"null", {}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.document);
    Json::Value document;
    // Text that does not parse ends the whole test; a mismatch below lets later cases run.
    ASSERT_TRUE(Base::parseJson(c.document, &document));
    EXPECT_EQ(cookieMapsFromDocument(document), c.expected);
  }
}

}  // namespace
}  // namespace Tulk

/*
 * Tests a map from attribute names to values by setting it beside a std::map, and tests the name
 * type as well. Edits go to both maps and their readings are compared after each one, so a
 * difference shows at the step that caused it. The other tests cover equality, which must not
 * depend on the order of insertion, and names, where equal texts share one stored string.
 */
#include "core/store/attribute_values.h"

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Base::AttributeName;
using Base::AttributeValue;
using Base::AttributeValues;

// std::string orders its characters as unsigned bytes, which is the order the tested map must
// follow.
typedef std::map<std::string, std::string> Model;

// The map's contents in iteration order, as texts.
Model contents(AttributeValues const& values, std::vector<std::string>* order) {
  // A name met twice would be dropped from seen but still stand twice in order, so the caller
  // compares both.
  Model seen;
  for (AttributeValues::value_type const& pair : values) {
    order->push_back(pair.first);
    seen.emplace(pair.first, pair.second.toString());
  }
  return seen;
}

// A series of edits applied to the map and to a std::map: after each, both
// hold the same names and values, the map iterates in ascending order of
// the names' bytes (unsigned: high bytes last), and looks up every name.
TEST(AttributeValuesTest, BehavesAsAnOrderedMap) {
  // An erase does not use the value. The second "title" must leave "Blue" in place, as emplace
  // does not replace, and erasing "absent" must report 0.
  struct Step {
    char const* op;  // "add", "erase"
    std::string name;
    std::string value;
  } const steps[] = {
      {"add", "title", "Blue"},      {"add", "artist", "Red"},
      {"add", "title", "ignored"},   {"add", "\xC3\xA9t\xC3\xA9", "summer"},
      {"add", "Zebra", "upper"},     {"add", "", "empty name"},
      {"add", "id", "s1"},           {"add", "playCount", "12"},
      {"erase", "artist", ""},       {"erase", "absent", ""},
      {"add", "artist", "Green"},    {"add", std::string("a\0b", 3), "nul"},
      {"add", "a", "prefix"},        {"erase", "", ""},
      {"erase", "\xC3\xA9t\xC3\xA9", ""}, {"add", "zz", "last"},
  };
  AttributeValues values;
  Model model;
  for (Step const& step : steps) {
    SCOPED_TRACE(std::string(step.op) + " " + step.name);
    if (std::string(step.op) == "add") {
      bool const added = values.emplace(step.name, AttributeValue(step.value)).second;
      EXPECT_EQ(model.emplace(step.name, step.value).second, added);
    } else {
      EXPECT_EQ(model.erase(step.name), values.erase(step.name));
    }
    std::vector<std::string> order;
    EXPECT_EQ(model, contents(values, &order));
    std::vector<std::string> expectedOrder;
    for (auto const& pair : model) expectedOrder.push_back(pair.first);
    EXPECT_EQ(expectedOrder, order);
    EXPECT_EQ(model.size(), values.size());
    for (auto const& pair : model) {
      // ASSERT leaves the test here, before at() would throw on a missing name.
      ASSERT_NE(values.end(), values.find(pair.first)) << pair.first;
      EXPECT_EQ(pair.second, values.at(pair.first).toString());
      EXPECT_EQ(1u, values.count(pair.first));
    }
    // A failed lookup must not add the name; the next step's comparison of contents would show it.
    EXPECT_EQ(values.end(), values.find("never"));
    EXPECT_EQ(0u, values.count("never"));
    EXPECT_THROW(values.at("never"), std::out_of_range);
  }
}

TEST(AttributeValuesTest, EqualWhateverTheOrderOfInsertion) {
  AttributeValues forward;
  forward.emplace("id", AttributeValue("s1"));
  forward.emplace("rating", AttributeValue(5));
  forward.emplace("title", AttributeValue("Blue"));
  AttributeValues backward;
  backward.insert(std::make_pair("title", AttributeValue("Blue")));
  backward.insert(std::make_pair(std::string("rating"), AttributeValue(5)));
  backward.insert(std::make_pair("id", AttributeValue("s1")));
  EXPECT_EQ(forward, backward);

  AttributeValues copy;
  copy.insert(forward.begin(), forward.end());
  EXPECT_EQ(forward, copy);
  // Writing through the iterator or through at() changes the map itself, so equality is lost at 4
  // and returns at 5.
  copy.find("rating")->second = AttributeValue(4);
  EXPECT_NE(forward, copy);
  copy.at("rating") = AttributeValue(5);
  EXPECT_EQ(forward, copy);
  copy.erase("id");
  EXPECT_NE(forward, copy);
  // The same value of another type is another value.
  copy.emplace("id", AttributeValue(1));
  EXPECT_NE(forward, copy);
}

TEST(AttributeValuesTest, NamesAreKeptOnceAndCompareByTheirBytes) {
  // Joined at run time, so this text lies in another buffer than the literal below; equal
  // addresses from str() then show that both names share one string.
  std::string const made = std::string("play") + "Count";
  AttributeName const a(made);
  AttributeName const b("playCount");
  EXPECT_EQ(&a.str(), &b.str());
  EXPECT_TRUE(a == b);
  EXPECT_EQ("playCount", a.str());
  EXPECT_TRUE(AttributeName("Zebra") < AttributeName("apple"));
  // 0xC3 is above 'z' (0x7A) only as an unsigned byte; as a signed char it would be -61 and sort
  // first.
  EXPECT_TRUE(AttributeName("zebra") < AttributeName("\xC3\xA9"));
  EXPECT_FALSE(AttributeName("same") < AttributeName("same"));
  // A prefix comes before the longer name, and the NUL counts as a byte.
  EXPECT_TRUE(AttributeName("a") < AttributeName(std::string("a\0", 2)));
}

}  // namespace

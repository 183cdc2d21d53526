/*
 * Checks how names are ordered and when albums count as equal. MusicSort is run over tables of
 * texts: strip() removes an article, lowerThan() compares what is left, and collate() and
 * collationKey() have to agree with each other. A larger set of partly ill-formed names then tests
 * the ordering laws that std::sort depends on. The locale test rewrites process-wide environment
 * variables and restores them at the end. The last tests contrast AlbumInfo, which compares
 * normalised names, with Album, which compares exact ones.
 */
#include "core/model/music_sort.h"

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/global_locale.h"
#include "core/model/album.h"
#include "core/model/album_info.h"
#include "core/model/artist.h"

namespace Tulk {
namespace {

// An article counts only when a space follows it, so "the" and "Theatre" stay whole, and "THE END"
// shows that not every capitalisation matches. Only one step is taken: "the the" becomes "the", "
// The End" loses its space but keeps its article, and "a  b" keeps the second space. A tab is not
// treated as a space.
TEST(MusicSortTest, StripRemovesOneLeadingArticleOrSpace) {
  struct Case {
    char const* text;
    char const* stripped;
  } const cases[] = {
      {"an apple", "apple"}, {"A Day", "Day"},     {"an", "an"},
      {"", ""},              {" The End", "The End"}, {"the the", "the"},
      {"THE END", "THE END"}, {"Theatre", "Theatre"}, {"a", "a"},
      {"the", "the"},        {"The Band", "Band"},  {"An Ode", "Ode"},
      {"a  b", " b"},        {"\tThe X", "\tThe X"},
  };
  for (Case const& c : cases) EXPECT_EQ(c.stripped, MusicSort::strip(c.text)) << c.text;
}

// An empty text sorts after a non-empty one, and two empty texts are equivalent. "the zoo" and
// "zoo" give false in both directions, so a sort treats them as equal and the article does not
// break the tie.
TEST(MusicSortTest, LowerThanRules) {
  struct Case {
    char const* a;
    char const* b;
    bool lower;
  } const cases[] = {
      {"", "", false},           {"x", "", true},           {"", "x", false},
      {"The Zoo", "apple", false}, {"apple", "The Zoo", true},  // 'Zoo' vs 'apple'
      {"the zoo", "zoo", false}, {"zoo", "the zoo", false},
      {"a", "b", true},          {"b", "a", false},
      {"abc", "ABC", true},      // tertiary: case decides, lower first
      {"\xc3\xa9t\xc3\xa9", "ete", false}, {"ete", "\xc3\xa9t\xc3\xa9", true},
      {"\xc3\xa9t\xc3\xa9", "f", true},  // accents are secondary to letters
  };
  for (Case const& c : cases)
    EXPECT_EQ(c.lower, MusicSort::lowerThan(c.a, c.b)) << "'" << c.a << "' < '" << c.b << "'";
}

TEST(MusicSortTest, CollationKeysOrderLikeTheCollator) {
  std::vector<std::string> texts = {"apple", "Apple", "\xc3\xa9t\xc3\xa9", "ete", "zoo",
                                    "Zoo", "10", "9", "", "\xff\xfe", "a\x80z", "abc"};
  for (auto const& a : texts)
    for (auto const& b : texts) {
      int byCollator = MusicSort::collate(a, b);
      // Keys are compared as plain bytes, and only the sign has to match the collator. Both loops
      // cover the full list, so each pair is also seen reversed and the greater-than case needs no
      // check of its own.
      int byKey = MusicSort::collationKey(a).compare(MusicSort::collationKey(b));
      EXPECT_EQ(byCollator < 0, byKey < 0) << a << " / " << b;
      EXPECT_EQ(byCollator == 0, byKey == 0) << a << " / " << b;
    }
}

// Sorting must never meet an inconsistent comparison, whatever bytes the
// service sends: irreflexive, asymmetric, transitive, and equivalence
// transitive too.
TEST(MusicSortTest, IllFormedUtf8StillGivesAStrictWeakOrder) {
  std::mt19937 random(20261214);
  std::vector<std::string> names = {"", " ", "a", "A", "b", "The b", "\xc3\xa9",
                                    "\xc3", "\xc3(", "\xe2\x82", "\xff", "\x80\x80",
                                    "a\xff", "a\xfe", "\xed\xa0\x80", "\xf4\x90\x80\x80",
                                    "the \xff", "z"};
  std::uniform_int_distribution<int> byte(0, 255), length(0, 5);
  for (int i = 0; i < 60; ++i) {
    std::string name;
    for (int n = length(random); n > 0; --n) {
      int b = byte(random);
      // A draw divisible by 3 becomes a letter from a to d, for example 9 gives 'a' + 1 = 'b', and
      // other draws stay raw bytes. Zero is divisible by 3, so no name contains a NUL byte.
      name.push_back(static_cast<char>(b % 3 == 0 ? 'a' + b % 4 : b));
    }
    names.push_back(name);
  }
  auto lt = [](std::string const& a, std::string const& b) { return MusicSort::lowerThan(a, b); };
  auto equivalent = [&](std::string const& a, std::string const& b) {
    return !lt(a, b) && !lt(b, a);
  };
  for (auto const& a : names) {
    EXPECT_FALSE(lt(a, a));
    for (auto const& b : names) {
      if (lt(a, b)) {
        EXPECT_FALSE(lt(b, a));
      }
      // The 18 fixed and 60 generated names make 78 cubed, or 474,552, triples, so lengthening the
      // list raises the running time steeply.
      for (auto const& c : names) {
        if (lt(a, b) && lt(b, c)) {
          EXPECT_TRUE(lt(a, c)) << a << "|" << b << "|" << c;
        }
        if (equivalent(a, b) && equivalent(b, c)) {
          EXPECT_TRUE(equivalent(a, c));
        }
      }
    }
  }
  // And a sort over them completes with a sorted result.
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end(), lt);
  EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(), lt));
}

// LC_ALL wins over LC_COLLATE, which wins over LANG, and an empty value counts as unset. The
// encoding and modifier are cut off, so "fr_FR@euro" gives "fr_FR". "C" and "POSIX" give an empty
// name, and "C" in LC_ALL does not fall through to the German LANG.
TEST(MusicSortTest, CollationFollowsTheUsersLocale) {
  struct Case {
    char const* all;
    char const* collate;
    char const* lang;
    char const* locale;
  } const cases[] = {
      {"", "", "de_DE.UTF-8", "de_DE"},
      {"", "sv_SE.UTF-8", "de_DE.UTF-8", "sv_SE"},
      {"fr_FR@euro", "sv_SE", "de_DE", "fr_FR"},
      {"C", "", "de_DE", ""},
      {"", "", "POSIX", ""},
      {"", "", "", ""},
  };
  char const* names[] = {"LC_ALL", "LC_COLLATE", "LANG"};
  std::string saved[3];
  // This tells a variable that was set but empty from one that was unset, as the two are restored
  // differently.
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    char const* value = std::getenv(names[i]);
    had[i] = value != nullptr;
    // The text is copied because the setenv calls below may invalidate the pointer from getenv.
    if (value) saved[i] = value;
  }
  for (Case const& c : cases) {
    char const* values[] = {c.all, c.collate, c.lang};
    for (int i = 0; i < 3; ++i) setenv(names[i], values[i], 1);
    EXPECT_EQ(c.locale, MusicSort::collationLocaleName()) << c.all << "|" << c.collate << "|" << c.lang;
  }
  for (int i = 0; i < 3; ++i) {
    if (had[i]) {
      setenv(names[i], saved[i].c_str(), 1);
    } else {
      unsetenv(names[i]);
    }
  }
}

class AlbumInfoTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Base::initGlobalLocale(); }
};

// Article and case are ignored and the art address takes no part, so a and b are equal although
// each keeps its own original values. The artist is compared before the album: a precedes c by
// album under the same artist, while c precedes d although "Zoo" would follow "A".
TEST_F(AlbumInfoTest, NormalisedNamesDecide) {
  AlbumInfo a("The Example Band", "Live", "http://127.0.0.1/a.jpg");
  AlbumInfo b("example band", "live", "http://127.0.0.1/b.jpg");
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a < b);
  EXPECT_FALSE(b < a);
  EXPECT_EQ("The Example Band", a.artist());
  EXPECT_EQ("http://127.0.0.1/a.jpg", a.albumArtUrl());

  AlbumInfo c("Example Band", "Zoo", "");
  AlbumInfo d("\xc3\x89lan", "A", "");  // 'élan' sorts byte-wise after ASCII
  EXPECT_TRUE(a < c);
  EXPECT_TRUE(c < d);
  EXPECT_FALSE(a == c);
}

// Unlike AlbumInfo, Album compares the name as written, so "Live" and "live" differ. A null
// argument is accepted and is never equal.
TEST(AlbumTest, EqualityByNameAndKind) {
  Album album("Live");
  Album same("Live");
  Album other("live");
  EXPECT_TRUE(album.isEqual(&same));
  EXPECT_FALSE(album.isEqual(&other));
  EXPECT_FALSE(album.isEqual(nullptr));
  EXPECT_EQ("Live", album.name());
  EXPECT_EQ("Someone", Artist("Someone").name());
}

}  // namespace
}  // namespace Tulk

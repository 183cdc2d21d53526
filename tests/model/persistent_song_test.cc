/*
 * Exercises a song that keeps its values in a managed record: how text is normalised on writing,
 * how values are converted on reading, and how two songs are compared. StoredSong supplies the
 * smallest usable kind over a record that belongs to no store. SongKeys are built twice for the
 * same values, once from the stored song and once through ReadsOf, which hides the record and
 * offers only reads, and both results must match. Songs hold no values of their own, so two of
 * them on one record see each other's writes.
 */
#include "core/model/persistent_song.h"

#include <limits>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "core/base/global_locale.h"
#include "core/model/song_keys.h"
#include "tests/model/song_text_cases.h"
#include "tests/support/fake_song.h"

namespace Tulk {
namespace {

// Only the key attribute is declared. The tests still store title, year, gain and others, because
// a record accepts keys that its entity does not list.
Base::EntityDescription songEntity() {
  Base::AttributeDescription id("id", Base::AttributeDescription::StringType);
  id.setKey(true);
  return Base::EntityDescription("Song", {id}, {});
}

// The smallest complete kind; it records the keys written through the
// virtual slot, as a kind that tracks edits does.
class StoredSong : public PersistentSong {
 public:
  explicit StoredSong(boost::shared_ptr<Base::ManagedObject> const& object)
      : PersistentSong(object) {}
  // The key is noted before the base class does the work. If the base wrote a companion back
  // through this virtual method, a second key would appear in the list and the text test would
  // fail. Number and float writes are not noted.
  void setString(std::string const& key, std::string const& value) override {
    written.push_back(key);
    PersistentSong::setString(key, value);
  }
  void save() override {}
  boost::shared_ptr<ISession> session() const override { return {}; }
  boost::shared_ptr<IPlaybackData> playbackData() const override { return {}; }
  using PersistentSong::object;

  std::vector<std::string> written;
};

class PersistentSongTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Base::initGlobalLocale(); }

  static boost::shared_ptr<Base::ManagedObject> record() {
    return boost::make_shared<Base::ManagedObject>(songEntity());
  }
  // Each call makes a new record, so songs share values only when a test builds them on the same
  // one.
  static boost::shared_ptr<StoredSong> song() { return boost::make_shared<StoredSong>(record()); }
};

TEST_F(PersistentSongTest, TextIsTrimmedAndNamesGetLowerCasedCompanions) {
  for (SongTextCase const& c : kSongTextCases) {
    // A fresh song for each case keeps a companion left by one key from being read in the next
    // case.
    boost::shared_ptr<StoredSong> s = song();
    s->setString(c.key, c.value);
    EXPECT_EQ(c.stored, s->stringForKey(c.key)) << c.key;
    // A key without a companion has nothing stored where one would be.
    std::string const companionKey = *c.companionKey ? c.companionKey : std::string(c.key) + "Norm";
    EXPECT_EQ(c.companion, s->stringForKey(companionKey)) << c.key;
    // The companion is no edit of its own.
    EXPECT_EQ(std::vector<std::string>{c.key}, s->written);
  }
}

// A missing key reads as "", 0 or 0.0 depending on the read used, so callers cannot tell it from a
// stored empty or zero value. The text "1999" reads as the integer 1999 and as the float 1999.0.
TEST_F(PersistentSongTest, ReadsConvertTheStoredKind) {
  boost::shared_ptr<StoredSong> s = song();
  EXPECT_EQ("", s->stringForKey("never"));
  EXPECT_EQ(0u, s->uintForKey("never"));
  EXPECT_EQ(0.0f, s->floatForKey("never"));
  s->setString("id", "song-1");
  s->setString("year", "1999");
  // 2^63 is one more than the largest signed 64-bit integer, so a read that stopped at the signed
  // limit would fail here.
  s->setUint("creationDate", 1ULL << 63);
  s->setFloat("gain", 1.5f);
  EXPECT_EQ("song-1", s->id());
  EXPECT_EQ(1999u, s->uintForKey("year"));
  EXPECT_EQ(1ULL << 63, s->creationDate());  // read back as unsigned
  EXPECT_EQ(1.5f, s->floatForKey("gain"));
  EXPECT_EQ(1999.0f, s->floatForKey("year"));
  s->setRating(5);
  EXPECT_EQ(5u, s->rating());
}

// Reads through a stored song without being one: its keys are made from
// the song's own reads.
class ReadsOf : public ISong {
 public:
  explicit ReadsOf(ISong const& song) : _song(song) {}
  void setString(std::string const&, std::string const&) override {}
  std::string id() const override { return _song.id(); }
  std::string stringForKey(std::string const& key) const override {
    return _song.stringForKey(key);
  }
  std::uint64_t uintForKey(std::string const& key) const override {
    return _song.uintForKey(key);
  }
  float floatForKey(std::string const& key) const override { return _song.floatForKey(key); }
  void setUint(std::string const&, unsigned long long const&) override {}
  void setFloat(std::string const&, float const&) override {}
  void save() override {}
  boost::shared_ptr<ISession> session() const override { return {}; }
  boost::shared_ptr<IPlaybackData> playbackData() const override { return {}; }

 private:
  // This is a reference, so the wrapped song has to outlive the wrapper; in the keys test both
  // live within one pass of the loop.
  ISong const& _song;
};

// A stored song's keys, read from one snapshot of its values, are the keys
// its own reads give: numbers of every stored kind, texts, the folded
// search text from a companion or, without one, from the field itself.
TEST_F(PersistentSongTest, KeysOfAStoredSongAreThoseOfItsReads) {
  typedef std::vector<std::pair<char const*, Base::AttributeValue>> Values;
  struct Case {
    char const* what;
    Values written;  // through the song (companions included)
    Values raw;      // straight into the record
  } const cases[] = {
      {"empty", {}, {}},
      {"every key",
       {{"artist", "The Band"}, {"album", "\xc3\x89t\xc3\xa9 Live"}, {"title", " Intro "},
        {"genre", "Rock"}, {"albumArtist", "Various"}},
       {{"durationMillis", std::int64_t(215000)}, {"track", std::int64_t(3)},
        {"disc", std::int64_t(1)}, {"year", std::int64_t(1999)},
        {"playCount", std::int64_t(42)}, {"lastPlayed", std::int64_t(1700000000000000LL)},
        {"creationDate", std::int64_t(1400000000000000LL)}, {"rating", 4.5f},
        {"relevance", 0.25f}}},
      {"numbers kept as text, texts kept as numbers",
       {},
       {{"year", "1999"}, {"track", " 7"}, {"rating", "x"}, {"genre", std::int64_t(12)},
        {"title", 2.5f}}},
      {"companions that differ from their names",
       {},
       {{"artist", "Alpha"}, {"artistNorm", "zulu"}, {"title", "Title"}, {"titleNorm", ""}}},
      {"names without companions",
       {},
       {{"artist", "UPPER Case"}, {"album", "Caf\xc3\x89"}, {"title", "Title"},
        {"genre", "Jazz"}}},
  };
  for (Case const& c : cases) {
    boost::shared_ptr<StoredSong> stored = song();
    for (auto const& value : c.written) stored->setString(value.first, value.second.toString());
    // Raw values skip trimming and companions, which allows states that setString would not
    // produce: " 7" keeps its space, and artist "Alpha" can sit beside artistNorm "zulu". They go
    // in after the written values and would replace any with the same key.
    for (auto const& value : c.raw) stored->object()->setValueForKey(value.first, value.second);
    ReadsOf const reads(*stored);
    boost::shared_ptr<SongKeys const> const fromValues = SongKeys::of(*stored);
    boost::shared_ptr<SongKeys const> const fromReads = SongKeys::of(reads);
    // kept() shows which way the keys were made. Without these two checks, both sides could have
    // taken the same path and the comparisons below would prove nothing.
    ASSERT_TRUE(fromValues->kept()) << c.what;
    ASSERT_FALSE(fromReads->kept()) << c.what;
    for (int i = 0; i < SongKeys::kNumericCount; ++i)
      EXPECT_EQ(fromReads->number(i), fromValues->number(i)) << c.what << ", number " << i;
    for (int i = 0; i < SongKeys::kTextCount; ++i)
      EXPECT_EQ(fromReads->textId(i), fromValues->textId(i)) << c.what << ", text " << i;
    EXPECT_EQ(fromReads->searchText(), fromValues->searchText()) << c.what;
    // Equal search texts can still be divided differently, as "ab" + "c" and "a" + "bc" are, so
    // the field ends are compared too.
    for (int i = 0; i < SongKeys::kSearchFieldCount; ++i)
      EXPECT_EQ(fromReads->searchFieldEnd(i), fromValues->searchFieldEnd(i)) << c.what;
  }
}

TEST_F(PersistentSongTest, SongsOnOneRecordShareItsValues) {
  boost::shared_ptr<Base::ManagedObject> shared = record();
  StoredSong a(shared), b(shared);
  a.setString("title", "Shared");
  EXPECT_EQ("Shared", b.title());
  EXPECT_EQ("shared", b.stringForKey("titleNorm"));
}

// Only the keys stored in the asked song count; what the other has in addition, such as disc 2, is
// not looked at, so a song with no numbers matches one with playCount 3. A lastPlayed of 0 on
// either side matches anything, and a missing one reads as 0. Two non-zero times must be equal: 77
// and 78 differ.
TEST_F(PersistentSongTest, SameValues) {
  struct Case {
    char const* what;
    std::map<std::string, std::uint64_t> mine;
    std::map<std::string, std::uint64_t> theirs;
    bool same;
  } const cases[] = {
      {"nothing stored", {}, {{"playCount", 3}}, true},
      {"equal", {{"playCount", 3}}, {{"playCount", 3}}, true},
      {"other integer", {{"playCount", 3}}, {{"playCount", 4}}, false},
      {"lastPlayed 0 here", {{"lastPlayed", 0}}, {{"lastPlayed", 77}}, true},
      {"lastPlayed 0 there", {{"lastPlayed", 77}}, {}, true},
      {"two lastPlayed", {{"lastPlayed", 77}}, {{"lastPlayed", 78}}, false},
      {"key only there", {{"track", 1}}, {{"track", 1}, {"disc", 2}}, true},
  };
  for (Case const& c : cases) {
    boost::shared_ptr<StoredSong> mine = song();
    for (auto const& v : c.mine) mine->setUint(v.first, v.second);
    boost::shared_ptr<FakeSong> theirs = FakeSong::create("x");
    for (auto const& v : c.theirs) theirs->setUint(v.first, v.second);
    // Both songs get the id "x", so only the numbers under test can make them differ.
    mine->setString("id", "x");
    EXPECT_EQ(c.same, mine->hasSameValues(*theirs)) << c.what;
  }

  boost::shared_ptr<StoredSong> text = song();
  text->setString("title", "A");
  EXPECT_TRUE(text->hasSameValues(*FakeSong::create("", {{"title", "A"}})));
  // Stored text is compared with its case, although the title companions of "A" and "a" would be
  // the same.
  EXPECT_FALSE(text->hasSameValues(*FakeSong::create("", {{"title", "a"}})));

  boost::shared_ptr<StoredSong> nan = song();
  nan->setFloat("gain", std::numeric_limits<float>::quiet_NaN());
  // NaN is unequal to itself, so the song does not even match itself. The comparison therefore
  // takes no shortcut for being given the same object.
  EXPECT_FALSE(nan->hasSameValues(*nan));
}

TEST_F(PersistentSongTest, NotEditableUnlessModifiable) {
  boost::shared_ptr<StoredSong> s = song();
  // These are the answers a kind gets without overriding anything. Genre is a telling key here
  // because ModifiableSong does accept it.
  EXPECT_FALSE(s->isModifiable());
  EXPECT_FALSE(s->isEditableKey("genre"));
}

}  // namespace
}  // namespace Tulk

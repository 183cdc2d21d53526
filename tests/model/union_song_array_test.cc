// The union of several song lists: distinct entries, following the members,
// coalesced recomputations, gathered intents and placeholder texts.
#include "core/model/union_song_array.h"

#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "core/base/default_executor.h"
#include "core/base/global_locale.h"
#include "core/model/predicate_song_array.h"
#include "core/model/union_song_intent.h"
#include "tests/model/merged_test_util.h"

namespace Tulk {
namespace {

using namespace testing_merged;

typedef boost::shared_ptr<MemberArray> MemberPtr;

MemberPtr member(std::string const& ids, std::string const& tag = "m") {
  MemberPtr list = boost::make_shared<MemberArray>(tag);
  list->addEntries(entries(ids));
  return list;
}

// The entry ids a list shows, sorted, as one string.
std::string shownIdsOf(ISongArray const& list) {
  std::string ids;
  for (SongEntry const& e : list.entriesCopy()) ids += e.entryId();
  std::sort(ids.begin(), ids.end());
  return ids;
}

class UnionSongArrayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Base::initGlobalLocale(); }
  void TearDown() override { Base::MainQueue::runPending(); }
};

TEST_F(UnionSongArrayTest, HoldsEachDistinctEntryOfTheMembersOnce) {
  struct Case {
    const char* name;
    std::vector<std::string> before;  // members set first
    std::vector<std::string> after;   // then these
    std::string expected;
  };
  std::vector<Case> const cases = {
      {"no members", {}, {}, ""},
      {"overlap counted once", {}, {"AB", "BC"}, "ABC"},
      {"members replaced by none", {"AB", "CD"}, {}, ""},
      {"a dropped member takes its own entries", {"AB", "BC"}, {"AB"}, "AB"},
      {"a new member adds its entries", {"A"}, {"A", "XY"}, "AXY"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    boost::shared_ptr<UnionSongArray> const all = UnionSongArray::create();
    std::vector<boost::shared_ptr<ISongArray>> members;
    for (std::string const& ids : c.before) members.push_back(member(ids));
    all->setSongArrays(members);
    members.clear();
    for (std::string const& ids : c.after) members.push_back(member(ids));
    all->setSongArrays(members);
    EXPECT_EQ(c.expected, settled(*all));
    EXPECT_EQ(c.expected.size(), all->count());
  }
}

TEST_F(UnionSongArrayTest, EmptyMembersAreSkipped) {
  boost::shared_ptr<UnionSongArray> const all = UnionSongArray::create();
  all->setSongArrays({boost::shared_ptr<ISongArray>(), member("AB")});
  EXPECT_EQ("AB", settled(*all));
  EXPECT_EQ(1u, all->songArrays().size());
  EXPECT_EQ("", all->placeholderText());
}

TEST_F(UnionSongArrayTest, TheLaterMembersCopyWinsWhenValuesDiffer) {
  MemberPtr const first = boost::make_shared<MemberArray>();
  MemberPtr const second = boost::make_shared<MemberArray>();
  first->addEntries({entry("A", {{"title", "old"}})});
  second->addEntries({entry("A", {{"title", "new"}})});
  boost::shared_ptr<UnionSongArray> const all = UnionSongArray::create();
  all->setSongArrays({first, second});
  ASSERT_EQ("A", settled(*all));
  EXPECT_EQ("new", all->allEntries()[0].song()->stringForKey("title"));
}

// Two accounts with one song in common, then one account left: the union
// keeps the song object it holds unless the remaining account's copy has
// other values.
TEST_F(UnionSongArrayTest, TheSongLeftWithOneMemberIsReplacedOnlyWhenItsValuesDiffer) {
  struct Case {
    char const* name;
    char const* remainingTitle;
    bool replaced;
  } const cases[] = {
      {"same values: the union's object stays", "old", false},
      {"other values: the member's object comes in", "new", true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    MemberPtr const leaving = boost::make_shared<MemberArray>();
    MemberPtr const remaining = boost::make_shared<MemberArray>();
    leaving->addEntries({entry("A", {{"title", "old"}})});
    remaining->addEntries({entry("A", {{"title", c.remainingTitle}}), entry("B")});
    boost::shared_ptr<UnionSongArray> const all = UnionSongArray::create();
    all->setSongArrays({leaving, remaining});
    ASSERT_EQ("AB", settled(*all));
    boost::shared_ptr<ISong> const held = all->allEntries()[0].song();
    all->setSongArrays({remaining});
    ASSERT_EQ("AB", settled(*all));
    std::vector<SongEntry> const after = all->allEntries();
    EXPECT_EQ("A", after[0].entryId());
    EXPECT_EQ(c.replaced ? remaining->allEntries()[0].song() : held, after[0].song());
  }
}

TEST_F(UnionSongArrayTest, FollowsMemberChangesAndFilters) {
  MemberPtr const first = member("AB");
  MemberPtr const second = member("C");
  boost::shared_ptr<UnionSongArray> const all = UnionSongArray::create();
  all->setSongArrays({first, second});
  EXPECT_EQ("ABC", settled(*all));

  second->addEntries(entries("D"));
  first->removeEntries(entries("A"));
  EXPECT_TRUE(eventually([&] { return idsOf(*all) == "BCD"; })) << idsOf(*all);

  // The search goes to the members and narrows the union's view, not its
  // entries, which the lists built over them show whole.
  SongPredicate const onlyB(
      SongPredicate::Test([](ISong const& s) { return s.id() == "B"; }), "only-B");
  all->setFilterPredicate(onlyB);
  EXPECT_EQ("only-B", first->filterPredicate().fingerPrint());
  EXPECT_EQ("only-B", second->filterPredicate().fingerPrint());
  EXPECT_EQ("B", shownIdsOf(*all));
  EXPECT_EQ("BCD", settled(*all));
  boost::shared_ptr<SortedSongArray> const clone = boost::make_shared<SortedSongArray>(all);
  EXPECT_EQ("BCD", shownIdsOf(*clone));
  second->addEntries(entries("BE"));
  EXPECT_TRUE(eventually([&] { return idsOf(*all) == "BCDE"; })) << idsOf(*all);
  EXPECT_EQ("B", shownIdsOf(*all));
  all->setFilterPredicate(SongPredicate());
  EXPECT_EQ("BCDE", shownIdsOf(*all));
}

// Whether the union filters by a search follows its members: a service
// search over all fields shows all it found, one on a field only what
// matches.
TEST_F(UnionSongArrayTest, TheSearchNarrowsTheUnionWhereItNarrowsTheMembers) {
  // Filters by the search only when it names a field.
  class FieldSearch : public MemberArray {
   public:
    bool hasFilter() const override { return !filterPredicate().key().empty(); }
  };
  struct Case {
    char const* name;
    std::string key;
    std::string shown;
  } const cases[] = {
      {"all fields", "", "ABC"},
      {"the title", "title", "A"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    boost::shared_ptr<FieldSearch> const found = boost::make_shared<FieldSearch>();
    found->addEntries({entry("A", {{"title", "Blue"}}), entry("B", {{"title", "Red"}}),
                       entry("C", {{"title", "Green"}})});
    boost::shared_ptr<UnionSongArray> const all = UnionSongArray::create();
    all->setSongArrays({found});
    settled(*all);
    all->setFilterPredicate(SongPredicate(c.key, std::string("blue")));
    EXPECT_EQ(c.shown, shownIdsOf(*all));
    EXPECT_EQ(c.shown, shownIdsOf(*found));
  }
}

// A search typed while a song of the union plays may hide it, in the union
// or (for a member that lists only what its filters pass) in the member
// too; the player still goes on from where it stands among the songs
// shown.
TEST_F(UnionSongArrayTest, AnEntryTheSearchHidesKeepsItsPlace) {
  auto titled = [](std::string const& ids) {
    std::vector<SongEntry> list;
    for (char id : ids) list.push_back(entry(std::string(1, id), {{"title", std::string(1, id)}}));
    return list;
  };
  struct Case {
    char const* name;
    bool narrowedMember;  // its entries are what its search shows
    std::int64_t sortedPlace;
    std::int64_t rawPlace;
  } const cases[] = {
      // Raw order D B E C A: the hidden C follows E.
      {"a member listing all its entries", false, 2, 3},
      // The union no longer holds it; its raw order says nothing of it.
      {"a member listing what its search shows", true, 2, -1},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    MemberPtr const first = boost::make_shared<MemberArray>("m1");
    MemberPtr const second = boost::make_shared<MemberArray>("m2");
    std::vector<SongEntry> const secondEntries = titled("ECA");
    first->addEntries(titled("DB"));
    second->addEntries(secondEntries);
    std::vector<boost::shared_ptr<ISongArray>> members = {first, second};
    if (c.narrowedMember) {
      members[1] = PredicateSongArray::create(
          second, SongPredicate(SongPredicate::Test([](ISong const&) { return true; }), "any"));
    }
    boost::shared_ptr<UnionSongArray> const all = UnionSongArray::create();
    all->setSongArrays(members);
    all->setSortDescriptors(SortDescriptors{{"title", true}});
    ASSERT_EQ("ABCDE", settled(*all));
    SongEntry const played = secondEntries[1];  // "C"
    EXPECT_EQ(2, all->placeOf(played).index);
    EXPECT_TRUE(all->placeOf(played).shown);

    all->setFilterPredicate(SongPredicate(
        SongPredicate::Test([](ISong const& s) { return s.id() != "C"; }), "not-C"));
    settled(*all);
    ASSERT_EQ("ABDE", shownIdsOf(*all));
    ISongArray::Place const place = all->placeOf(played);
    EXPECT_EQ(c.sortedPlace, place.index) << "between B and D";
    EXPECT_FALSE(place.shown);
    // An entry that no member holds has no place.
    EXPECT_EQ(-1, all->placeOf(entry("Z", {{"title", "Z"}})).index);
    all->setSortDescriptors(SortDescriptors());
    EXPECT_EQ(c.rawPlace, all->placeOf(played).index);
  }
}

TEST_F(UnionSongArrayTest, ThreeChangesDuringARecomputationCauseExactlyOneMore) {
  MemberPtr const gated = member("A");
  boost::shared_ptr<UnionSongArray> const all = UnionSongArray::create();
  all->setSongArrays({gated});
  ASSERT_EQ("A", settled(*all));
  ASSERT_EQ(1u, all->recomputeCount());

  // A change starts a recomputation, which then waits at the member.
  gated->closeGate();
  gated->addEntries(entries("B"));
  Base::MainQueue::runPending();
  ASSERT_TRUE(gated->waitForReaders(2));

  gated->addEntries(entries("C"));
  gated->addEntries(entries("D"));
  gated->addEntries(entries("E"));
  Base::MainQueue::runPending();  // all three handlers have run
  gated->openGate();

  EXPECT_TRUE(eventually([&] { return all->recomputeCount() == 3; }));
  EXPECT_EQ("ABCDE", idsOf(*all));
  // Nothing else was queued: the count stays.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Base::MainQueue::runPending();
  EXPECT_EQ(3u, all->recomputeCount());
}

TEST_F(UnionSongArrayTest, ReplacingMembersWhileARecomputationWaitsEndsWithTheNewMembers) {
  MemberPtr const old = member("AB");
  boost::shared_ptr<UnionSongArray> const all = UnionSongArray::create();
  all->setSongArrays({old});
  settled(*all);
  old->closeGate();
  old->addEntries(entries("C"));
  Base::MainQueue::runPending();
  ASSERT_TRUE(old->waitForReaders(2));  // the queued recomputation holds the old list

  // Replaced while the running recomputation still reads the old member.
  std::thread([&] { all->setSongArrays({member("XY")}); }).join();
  old->openGate();
  EXPECT_EQ("XY", settled(*all));
  EXPECT_EQ(3u, all->recomputeCount());
}

// The union's entries by its rules: each member's entries merged in order
// (new ones appended, held ones replaced when the song's values differ),
// then every entry that no member holds dropped.
std::vector<SongEntry> recomputed(std::vector<SongEntry> held,
                                  std::vector<std::vector<SongEntry>> const& members) {
  auto at = [](std::vector<SongEntry> const& list, std::string const& id) {
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i].entryId() == id) return static_cast<int>(i);
    return -1;
  };
  std::vector<SongEntry> all;
  for (std::vector<SongEntry> const& member : members) {
    for (SongEntry const& e : member) {
      all.push_back(e);
      int const i = at(held, e.entryId());
      if (i < 0) {
        held.push_back(e);
      } else if (held[i].song() != e.song() && !e.song()->hasSameValues(*held[i].song())) {
        held[i] = e;
      }
    }
  }
  std::vector<SongEntry> kept;
  for (SongEntry const& e : held)
    if (at(all, e.entryId()) >= 0) kept.push_back(e);
  return kept;
}

// One account's list (the usual case, where the union may share the
// member's entries instead of copying them) through every kind of change,
// with a second account holding some of the same songs joining and
// leaving: after each recomputation the union holds what its rules give,
// in order and song for song.
TEST_F(UnionSongArrayTest, FollowsOneMemberAndASecondComingAndGoingSongForSong) {
  std::mt19937 random(11);
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto someEntries = [&](int most) {
    std::vector<SongEntry> made;
    for (int i = pick(most) + 1; i > 0; --i)
      made.push_back(entry("s" + std::to_string(pick(40)), {{"title", "t" + std::to_string(pick(2))}}));
    return made;
  };
  MemberPtr const first = boost::make_shared<MemberArray>("first");
  MemberPtr const second = boost::make_shared<MemberArray>("second");
  second->addEntries(someEntries(10));
  first->addEntries(someEntries(20));
  boost::shared_ptr<UnionSongArray> const all = UnionSongArray::create();
  all->setSongArrays({first});
  settled(*all);
  std::vector<SongEntry> expected = recomputed({}, {first->allEntries()});
  bool both = false;
  SongPredicate const titleT0(
      SongPredicate::Test([](ISong const& s) { return s.stringForKey("title") == "t0"; }), "t0");
  for (int step = 0; step < 300; ++step) {
    int const kind = pick(9);
    std::string const what = "step " + std::to_string(step) + " kind " + std::to_string(kind);
    MemberPtr const changed = both && pick(3) == 0 ? second : first;
    switch (kind) {
      case 0: changed->addEntries(someEntries(4)); break;
      case 1: changed->updateEntries(someEntries(4), true); break;
      case 2: changed->removeEntries(someEntries(4)); break;
      case 3: changed->retainEntries(someEntries(30)); break;
      case 4: changed->moveEntries(someEntries(3), changed->entryAt(0), SongEntry()); break;
      case 5:
        // A search narrows a member's shown entries (not its entries), and
        // ends.
        changed->setFilterPredicate(changed->filterPredicate().isSet() ? SongPredicate() : titleT0);
        break;
      case 6:
        // A member read sorted shows another order than its own, which
        // the union does not follow.
        changed->setSortDescriptors(changed->sortDescriptors().empty()
                                        ? SortedSongArray::sortDescriptorsForKey("title", false)
                                        : SortDescriptors());
        changed->entryAt(0);
        break;
      case 7:
        both = !both;
        if (both) {
          all->setSongArrays({first, second});
        } else {
          all->setSongArrays({pick(2) ? first : second});
        }
        break;
      default:
        // The same songs again as new objects: same values, other songs.
        changed->removeEntries(changed->entriesCopy());
        changed->addEntries(someEntries(15));
        break;
    }
    settled(*all);
    all->recompute();
    std::vector<std::vector<SongEntry>> held;
    for (boost::shared_ptr<ISongArray> const& member : all->songArrays())
      held.push_back(member->allEntries());
    expected = recomputed(expected, held);
    std::vector<SongEntry> const actual = all->allEntries();
    ASSERT_EQ(expected.size(), actual.size()) << what;
    for (std::size_t i = 0; i < actual.size(); ++i) {
      ASSERT_EQ(expected[i].entryId(), actual[i].entryId()) << what << " at " << i;
      ASSERT_EQ(expected[i].song(), actual[i].song()) << what << " at " << i;
    }
  }
}

// A fetch writes the service's values into the songs a list holds and
// ends with a retain that keeps them all: the list's entries stay the same
// objects, shared with a union over it alone, which must still tell its
// readers (a table repaints only then). A search of the member is no edit
// and leaves the union silent.
TEST_F(UnionSongArrayTest, AMemberEditThatKeepsItsEntriesIsToldOnAndASearchIsNot) {
  MemberPtr const only = member("AB");
  boost::shared_ptr<UnionSongArray> const all = UnionSongArray::create();
  all->setSongArrays({only});
  ASSERT_EQ("AB", settled(*all));
  int notices = 0;
  boost::shared_ptr<Base::SignalConnectionTokenBase> const token =
      all->changedSignal().connect([&notices] { ++notices; }, Base::defaultExecutor());

  SongPredicate const onlyA(
      SongPredicate::Test([](ISong const& s) { return s.id() == "A"; }), "only-A");
  only->setFilterPredicate(onlyA);
  only->setFilterPredicate(SongPredicate());
  settled(*all);
  Base::MainQueue::runPending();
  EXPECT_EQ(0, notices) << "a search of the member";

  std::vector<SongEntry> const held = only->allEntries();
  held[0].song()->setString("title", "Changed Elsewhere");
  only->retainEntries(held);
  settled(*all);
  EXPECT_TRUE(eventually([&] { return notices > 0; }));
  std::string shownTitle;
  for (SongEntry const& e : all->entriesCopy())
    if (e.entryId() == "A") shownTitle = e.song()->stringForKey("title");
  EXPECT_EQ("Changed Elsewhere", shownTitle);
  EXPECT_EQ(held[0].song(), all->allEntries()[0].song()) << "still shared, not copied";
}

TEST_F(UnionSongArrayTest, IntentsAreAskedOncePerHoldingMemberAndGroupedByName) {
  auto const log = boost::make_shared<std::vector<std::string>>();
  MemberPtr const first = member("ABC", "first");
  MemberPtr const second = member("DE", "second");
  MemberPtr const third = member("F", "third");
  first->log = second->log = third->log = log;
  first->setIntentNames({"Play", "Remove"});
  second->setIntentNames({"Remove", "Radio"});
  third->setIntentNames({"Never"});
  boost::shared_ptr<UnionSongArray> const all = UnionSongArray::create();
  all->setSongArrays({first, second, third});
  settled(*all);

  std::vector<SongEntry> const selection = all->allEntries();
  std::vector<SongEntry> const chosen = {selection[0], selection[1], selection[2],
                                         selection[4], entry("Z")};
  std::vector<boost::shared_ptr<ISongIntent>> const intents = all->songIntents(chosen, "");
  EXPECT_EQ(1, first->intentQueries());
  EXPECT_EQ(1, second->intentQueries());
  EXPECT_EQ(0, third->intentQueries());

  std::vector<std::string> names;
  for (auto const& intent : intents) names.push_back(intent->name());
  EXPECT_EQ((std::vector<std::string>{"Play", "Remove", "Radio"}), names);

  intents[1]->applyToEntries(chosen);
  EXPECT_EQ((std::vector<std::string>{"first:ABCEZ", "second:ABCEZ"}), *log);

  auto const grouped = all->groupedSongIntents(chosen);
  std::vector<std::string> titles;
  for (auto const& group : grouped) titles.push_back(group.first);
  std::sort(titles.begin(), titles.end());
  EXPECT_EQ((std::vector<std::string>{"first", "second"}), titles);
}

TEST_F(UnionSongArrayTest, PlaceholderIsTheMembersCommonText) {
  struct Case {
    std::vector<std::string> texts;
    std::string expected;
  };
  std::string const hint = "Start typing in the search field...";
  std::vector<Case> const cases = {
      {{}, ""}, {{hint}, hint}, {{hint, ""}, ""}, {{"", hint}, ""}, {{"a", "b"}, "b"}};
  for (Case const& c : cases) {
    std::vector<boost::shared_ptr<ISongArray>> members;
    for (std::string const& text : c.texts) {
      MemberPtr const list = member("");
      list->setPlaceholder(text);
      members.push_back(list);
    }
    boost::shared_ptr<UnionSongArray> const all = UnionSongArray::create();
    all->setSongArrays(members);
    EXPECT_EQ(c.expected, all->placeholderText()) << c.texts.size() << " members";
  }
}

TEST_F(UnionSongArrayTest, AUnionGoneBeforeItsHandlerRunsIsLeftAlone) {
  MemberPtr const list = member("A");
  boost::weak_ptr<UnionSongArray> weak;
  {
    boost::shared_ptr<UnionSongArray> const all = UnionSongArray::create();
    all->setSongArrays({list});
    settled(*all);
    weak = all;
    list->addEntries(entries("B"));  // its handler is queued on the main queue
  }
  // The recomputation task lets go of it just after it has run.
  EXPECT_TRUE(eventually([&] { return weak.expired(); }));
}

TEST(UnionSongIntentTest, WithoutIntentsIsNamelessAndDoesNothing) {
  UnionSongIntent none({});
  EXPECT_EQ("", none.name());
  none.applyToEntries(entries("A"));
}

}  // namespace
}  // namespace Tulk

// The union of several song lists: distinct entries, following the members,
// coalesced recomputations, gathered intents and placeholder texts.
#include "core/model/union_song_array.h"

#include <thread>

#include <gtest/gtest.h>

#include "core/base/global_locale.h"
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

TEST_F(UnionSongArrayTest, FollowsMemberChangesAndFilters) {
  MemberPtr const first = member("AB");
  MemberPtr const second = member("C");
  boost::shared_ptr<UnionSongArray> const all = UnionSongArray::create();
  all->setSongArrays({first, second});
  EXPECT_EQ("ABC", settled(*all));

  second->addEntries(entries("D"));
  first->removeEntries(entries("A"));
  EXPECT_TRUE(eventually([&] { return idsOf(*all) == "BCD"; })) << idsOf(*all);

  // The filter goes to the members; the union's own stays empty.
  SongPredicate const onlyB(
      SongPredicate::Test([](ISong const& s) { return s.id() == "B"; }), "only-B");
  all->setFilterPredicate(onlyB);
  EXPECT_EQ("only-B", first->filterPredicate().fingerPrint());
  EXPECT_EQ("only-B", second->filterPredicate().fingerPrint());
  EXPECT_FALSE(all->filterPredicate().isSet());
  EXPECT_TRUE(eventually([&] { return idsOf(*all) == "B"; })) << idsOf(*all);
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

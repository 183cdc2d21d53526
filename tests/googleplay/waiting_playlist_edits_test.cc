#include "core/googleplay/waiting_playlist_edits.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "core/model/i_playlist.h"

namespace Tulk {
namespace {

class NamedPlaylist : public IPlaylist {
 public:
  explicit NamedPlaylist(std::string id)
      : IPlaylist(boost::weak_ptr<ISession>()), _id(std::move(id)) {}
  std::string id() override { return _id; }
  std::string name() override { return _id; }
  void setName(std::string const&) override {}
  boost::shared_ptr<ISongArray> songArray() override { return {}; }
  boost::shared_ptr<ISongIntent> intentForSongs(std::vector<SongEntry> const&) override {
    return {};
  }

 private:
  std::string const _id;
};

// Ids in the cases: "s..." stands for a stand-in (one per name), any other
// name for an id the service gave.
class Ids {
 public:
  std::string operator()(std::string const& name) {
    if (name.empty() || name[0] != 's') return name;
    auto const known = _standIns.find(name);
    if (known != _standIns.end()) return known->second;
    return _standIns[name] = JournalEntry::waitingId();
  }

 private:
  std::map<std::string, std::string> _standIns;
};

// One entry: "create s1", "create s1 p1" (answered, given p1), "delete p1",
// "rename p1", "add p1".
JournalEntry entryOf(std::string const& text, Ids& ids) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text + " ") {
    if (c != ' ') {
      word += c;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  JournalEntry entry;
  std::map<std::string, JournalEntry::Kind> const kinds = {
      {"create", JournalEntry::PlaylistCreate},
      {"delete", JournalEntry::PlaylistDelete},
      {"rename", JournalEntry::PlaylistRename},
      {"add", JournalEntry::PlaylistAdd}};
  entry.kind = kinds.at(words.at(0));
  entry.args["playlistId"] = ids(words.at(1));
  if (words.size() > 2) entry.markAnswered({{ids(words[1]), ids(words[2])}});
  return entry;
}

std::vector<JournalEntry> entriesOf(std::vector<std::string> const& texts, Ids& ids) {
  std::vector<JournalEntry> entries;
  for (std::string const& text : texts) entries.push_back(entryOf(text, ids));
  return entries;
}

PlaylistTable tableOf(std::vector<std::string> const& names, Ids& ids) {
  PlaylistTable table;
  for (std::string const& name : names) {
    std::string const id = ids(name);
    table[id] = boost::make_shared<NamedPlaylist>(id);
  }
  return table;
}

std::set<std::string> idsOf(PlaylistTable const& table) {
  std::set<std::string> found;
  for (auto const& each : table) found.insert(each.first);
  return found;
}

std::set<std::string> idsOf(std::vector<std::string> const& names, Ids& ids) {
  std::set<std::string> found;
  for (std::string const& name : names) found.insert(ids(name));
  return found;
}

std::string joined(std::vector<std::string> const& texts) {
  std::string all;
  for (std::string const& text : texts) all += (all.empty() ? "" : ", ") + text;
  return "[" + all + "]";
}

TEST(WaitingPlaylistEditsTest, EachPlaylistIsShownKeptAsideOrGoneByTheWaitingEdits) {
  typedef WaitingPlaylistEdits W;
  struct Case {
    std::vector<std::string> entries;
    std::vector<std::pair<std::string, W::Place>> places;
  } const cases[] = {
      {{}, {{"p1", W::Shown}, {"s1", W::Gone}}},
      {{"create s1"}, {{"s1", W::Shown}, {"s2", W::Gone}, {"p1", W::Shown}}},
      {{"delete p1"}, {{"p1", W::KeptAside}, {"p2", W::Shown}}},
      {{"rename p1", "add p1"}, {{"p1", W::Shown}}},
      // A deletion outranks the creation that waits before it.
      {{"create s1", "delete s1"}, {{"s1", W::KeptAside}}},
      // The creation left the journal: the stand-in belongs to no playlist,
      // but a deletion made meanwhile keeps it out of sight until its own
      // entry is dropped.
      {{"rename s1"}, {{"s1", W::Gone}}},
      {{"delete s1"}, {{"s1", W::KeptAside}}},
      // Answered in a session that could not show it: the entries after it
      // name the id given, the playlist is known under its stand-in still.
      {{"create s1 p1"}, {{"s1", W::Shown}, {"p1", W::Shown}}},
      {{"create s1 p1", "delete p1"}, {{"s1", W::KeptAside}, {"p1", W::KeptAside}}},
      {{"create s1 p1", "delete p2"}, {{"s1", W::Shown}, {"p2", W::KeptAside}}},
      {{"create s1 p1", "create s2", "delete s2"},
       {{"s1", W::Shown}, {"s2", W::KeptAside}, {"p1", W::Shown}}},
  };
  for (Case const& c : cases) {
    Ids ids;
    std::vector<JournalEntry> const entries = entriesOf(c.entries, ids);
    W const waiting(entries);
    for (auto const& place : c.places) {
      SCOPED_TRACE(joined(c.entries) + " " + place.first);
      EXPECT_EQ(waiting.placeOf(ids(place.first)), place.second);
    }
  }
}

TEST(WaitingPlaylistEditsTest, AListingKeepsWhatIsBeingMadeAndSetsAsideWhatIsBeingDeleted) {
  struct Case {
    std::vector<std::string> entries;
    std::vector<std::string> listed, shown, aside;
    std::vector<std::string> shownAfter, asideAfter;
  } const cases[] = {
      // The listing replaces what was shown, but for new playlists the
      // service has not made yet; a stand-in no creation names leaves.
      {{"create s1"}, {"p1", "p2"}, {"p1", "p3", "s1", "s2"}, {}, {"p1", "p2", "s1"}, {}},
      // A deletion made while the playlists came.
      {{"delete p2"}, {"p1", "p2"}, {"p1"}, {}, {"p1"}, {"p2"}},
      // Kept aside before the listing: stays so.
      {{"delete p2"}, {"p1"}, {"p1"}, {"p2"}, {"p1"}, {"p2"}},
      // A new playlist deleted while it waits is not brought back.
      {{"create s1", "delete s1"}, {"p1"}, {"p1"}, {"s1"}, {"p1"}, {"s1"}},
      // A deletion that names the id given an answered creation keeps the
      // stand-in out of sight, as a start from the store does.
      {{"create s1 p1", "delete p1"}, {}, {"s1"}, {}, {}, {"s1"}},
      {{"create s1 p1"}, {}, {"s1"}, {}, {"s1"}, {}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(joined(c.entries) + " listed " + joined(c.listed) + " shown " +
                 joined(c.shown));
    Ids ids;
    std::vector<JournalEntry> const entries = entriesOf(c.entries, ids);
    PlaylistTable const listed = tableOf(c.listed, ids);
    PlaylistTable shown = tableOf(c.shown, ids);
    PlaylistTable const shownBefore = shown;
    PlaylistTable aside = tableOf(c.aside, ids);
    WaitingPlaylistEdits(entries).show(listed, shown, aside);
    EXPECT_EQ(idsOf(shown), idsOf(c.shownAfter, ids));
    EXPECT_EQ(idsOf(aside), idsOf(c.asideAfter, ids));
    // The listing's objects are shown; a playlist being made stays the
    // object the window shows.
    for (auto const& each : shown) {
      auto const fromListing = listed.find(each.first);
      if (fromListing != listed.end())
        EXPECT_EQ(each.second, fromListing->second) << each.first;
      else
        EXPECT_EQ(each.second, shownBefore.at(each.first)) << each.first;
    }
  }
}

TEST(WaitingPlaylistEditsTest, ADeletionAnsweredReleasesItsPlaylistAndUnmadeStandInsLeave) {
  Ids ids;
  PlaylistTable shown = tableOf({"p1", "s1", "s2"}, ids);
  PlaylistTable aside = tableOf({"p2", "s3"}, ids);
  boost::shared_ptr<IPlaylist> const p2 = aside.at("p2");

  // Still waiting: stays aside.
  EXPECT_FALSE(WaitingPlaylistEdits(entriesOf({"delete p2"}, ids)).takeSettled("p2", aside));
  EXPECT_EQ(aside.count("p2"), 1u);
  // Answered: out of aside, for the caller to drop or show again.
  EXPECT_EQ(WaitingPlaylistEdits({}).takeSettled("p2", aside), p2);
  EXPECT_EQ(aside.count("p2"), 0u);
  EXPECT_FALSE(WaitingPlaylistEdits({}).takeSettled("p2", aside));

  // The stand-ins no waiting creation names leave both tables.
  std::vector<boost::shared_ptr<IPlaylist>> const gone =
      WaitingPlaylistEdits(entriesOf({"create s1"}, ids)).takeGone(shown, aside);
  std::set<std::string> goneIds;
  for (auto const& playlist : gone) goneIds.insert(playlist->id());
  EXPECT_EQ(goneIds, idsOf({"s2", "s3"}, ids));
  EXPECT_EQ(idsOf(shown), idsOf({"p1", "s1"}, ids));
  EXPECT_TRUE(aside.empty());
}

TEST(WaitingPlaylistEditsTest, APlaylistPlacedGoesWhereItsEditsSayUnlessOneIsThere) {
  Ids ids;
  WaitingPlaylistEdits const waiting(entriesOf({"create s1 p1", "delete p1", "create s2"}, ids));
  PlaylistTable shown, aside;
  auto const make = [&ids](std::string const& name) {
    return boost::make_shared<NamedPlaylist>(ids(name));
  };
  EXPECT_TRUE(waiting.place(ids("s1"), make("s1"), shown, aside));
  EXPECT_TRUE(waiting.place(ids("p1"), make("p1"), shown, aside));
  EXPECT_TRUE(waiting.place(ids("s2"), make("s2"), shown, aside));
  EXPECT_TRUE(waiting.place(ids("p2"), make("p2"), shown, aside));
  EXPECT_FALSE(waiting.place(ids("s3"), make("s3"), shown, aside));
  boost::shared_ptr<IPlaylist> const first = shown.at("p2");
  EXPECT_FALSE(waiting.place(ids("p2"), make("p2"), shown, aside));
  EXPECT_EQ(shown.at("p2"), first);
  EXPECT_EQ(idsOf(shown), idsOf({"s2", "p2"}, ids));
  EXPECT_EQ(idsOf(aside), idsOf({"s1", "p1"}, ids));

  // A deletion made after the playlist was shown moves it aside.
  WaitingPlaylistEdits(entriesOf({"create s2", "delete p2"}, ids)).arrange(shown, aside);
  EXPECT_EQ(idsOf(shown), idsOf({"s2"}, ids));
  EXPECT_EQ(aside.at("p2"), first);
}

}  // namespace
}  // namespace Tulk

// Service answers of another shape than the client reads, served by the
// stand-in to a signed-in account: valid JSON, but an array, number, text or
// null where an object stands, members of the wrong type, numbers beyond the
// 64-bit range. The account goes on with what it showed: the library and
// the playlists loaded before stay, and nothing ends the program.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/contracts/i_keychain.h"
#include "core/contracts/playlist_category.h"
#include "core/googleplay/google_play_direct_song.h"
#include "tests/googleplay/account_test_util.h"

namespace Tulk {
namespace {

std::string const kItem = "com.corvel.tulk.account.googlemusic-cookies";

// Whole answers that are valid JSON but no object.
std::vector<std::string> const kNoObject = {
    "[]", "[{\"playlist\":[],\"playlists\":[]}]", "5", "-1", "18446744073709551616",
    "1e308", "\"text\"", "null", "true"};

std::vector<std::string> plus(std::vector<std::string> cases,
                              std::vector<std::string> const& more) {
  cases.insert(cases.end(), more.begin(), more.end());
  return cases;
}

// A signed-in account with a library of two pages, two playlists and a
// station, all shown.
class AnswerShapesTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    service.setLibrary(Standin::MusicService::makeLibrary(3), 2);
    service.addPlaylist("pl-1", "Road", {"song-1", "song-2"});
    service.addPlaylist("pl-2", "Evening", {"song-0"});
    service.addStation("st-1", "Artist radio");
    start();
    googlePlay->connect();
    ASSERT_TRUE(runUntil([&] {
      return googlePlay->state() == GooglePlayService::Connected && idle() &&
             librarySize() == 3 && playlistNames().size() == 2;
    }));
  }

  // One whole refresh: its last request (the station list) answered and
  // the session idle again.
  void refreshAndWait() {
    std::size_t const before = service.callsTo("radio/loadradio").size();
    session()->refresh();
    ASSERT_TRUE(runUntil([&] {
      return service.callsTo("radio/loadradio").size() > before && idle();
    }));
  }

  std::vector<std::string> librarySongIds() {
    std::vector<std::string> ids;
    for (SongEntry const& entry : session()->libraryPlaylist()->songArray()->allEntries())
      ids.push_back(entry.song()->id());
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  boost::shared_ptr<ISong> librarySong(std::string const& id) {
    for (SongEntry const& entry : session()->libraryPlaylist()->songArray()->allEntries())
      if (entry.song()->id() == id) return entry.song();
    return boost::shared_ptr<ISong>();
  }

  std::size_t playlistCount(std::string const& name) {
    for (auto const& playlist : session()->userPlaylists())
      if (playlist->name() == name) return playlist->songArray()->count();
    return 0;
  }

  std::size_t messagesShown() {
    std::vector<std::string> const calls = app->calls();
    return std::count(calls.begin(), calls.end(), "showMessage 1");
  }

  // What every case leaves as it was.
  void expectShownAsBefore() {
    EXPECT_EQ(librarySongIds(), (std::vector<std::string>{"song-0", "song-1", "song-2"}));
    EXPECT_EQ(playlistNames(), (std::vector<std::string>{"Evening", "Road"}));
    EXPECT_EQ(playlistCount("Road"), 2u);
    EXPECT_EQ(playlistCount("Evening"), 1u);
  }
};

TEST_F(AnswerShapesTest, ALibraryPageOfAnotherShapeKeepsTheLibraryShown) {
  for (std::string const& answer :
       plus(kNoObject, {"{\"playlist\":{\"id\":\"song-9\"}}", "{\"playlist\":7}",
                        "{\"playlist\":\"song-9\"}", "{\"playlist\":true}",
                        "{\"playlist\":[],\"continuationToken\":[2]}",
                        "{\"playlist\":[],\"continuationToken\":{\"t\":\"2\"}}"})) {
    SCOPED_TRACE(answer);
    std::size_t const shown = messagesShown();
    service.setAnswer("loadalltracks", answer);
    refreshAndWait();
    expectShownAsBefore();
    // The user learns that the library could not be received.
    EXPECT_EQ(messagesShown(), shown + 1);
  }
}

TEST_F(AnswerShapesTest, SongMembersOfAnotherTypeAreLeftOut) {
  // Song 0 has track 1 and rating 5 from the first load; a member that
  // cannot be read leaves its value as it was.
  struct Case {
    char const* member;
    char const* key;
  } const cases[] = {
      {"\"track\":18446744073709551615", "track"},
      {"\"track\":9223372036854775808", "track"},
      {"\"track\":1e19", "track"},
      {"\"track\":-3", "track"},
      {"\"track\":2.5", "track"},
      {"\"track\":1e308", "track"},
      {"\"track\":\"7\"", "track"},
      {"\"track\":[7]", "track"},
      {"\"track\":{\"n\":7}", "track"},
      {"\"track\":true", "track"},
      {"\"rating\":-9223372036854775809", "rating"},
      {"\"rating\":-1e300", "rating"},
      {"\"title\":[\"x\"]", "title"},
      {"\"title\":{\"x\":1}", "title"},
      {"\"matchedId\":{\"x\":1}", "matchedKey"},
      {"\"albumArtUrl\":[\"//a\"]", "albumArtUrl"},
  };
  boost::shared_ptr<ISong> const song = librarySong("song-0");
  ASSERT_TRUE(song);
  std::string const title = song->stringForKey("title");
  std::string const matchedKey = song->stringForKey("matchedKey");
  std::string const art = song->stringForKey("albumArtUrl");
  for (Case const& c : cases) {
    SCOPED_TRACE(c.member);
    // Elements that are no song objects come along and are left out too.
    service.setAnswer("loadalltracks",
                      std::string("{\"playlist\":[{\"id\":\"song-0\",") + c.member +
                          "},1,\"x\",null,[],{\"id\":[1]},{\"id\":{\"a\":1}},"
                          "{\"id\":\"song-1\"},{\"id\":\"song-2\"}]}");
    refreshAndWait();
    expectShownAsBefore();
    boost::shared_ptr<ISong> const now = librarySong("song-0");
    ASSERT_TRUE(now);
    EXPECT_EQ(now->uintForKey("track"), 1u);
    EXPECT_EQ(now->uintForKey("rating"), 5u);
    EXPECT_EQ(now->stringForKey("title"), title);
    EXPECT_EQ(now->stringForKey("albumArtUrl"), art);
    // A matched id that cannot be read counts as missing: the song's id.
    EXPECT_EQ(now->stringForKey("matchedKey"),
              std::string(c.key) == "matchedKey" ? "song-0" : matchedKey);
  }
}

TEST_F(AnswerShapesTest, APlaylistAnswerOfAnotherShapeKeepsThePlaylistsShown) {
  for (std::string const& answer :
       plus(kNoObject, {"{}", "{\"playlists\":null}", "{\"playlists\":{\"pl-1\":{}}}",
                        "{\"playlists\":5}", "{\"playlists\":\"Road\"}"})) {
    SCOPED_TRACE(answer);
    service.setAnswer("loadplaylist", answer);
    refreshAndWait();
    expectShownAsBefore();
  }
}

TEST_F(AnswerShapesTest, PlaylistRowsOfAnotherShapeAreLeftOut) {
  std::string const rows =
      "{\"playlistId\":\"pl-1\",\"title\":\"Road\",\"type\":0,\"token\":\"t1\","
      "\"playlist\":[{\"id\":\"song-1\",\"playlistEntryId\":\"entry-1\"},5,{\"id\":[1]},"
      "{\"id\":\"song-2\",\"playlistEntryId\":\"entry-2\"}]},"
      "{\"playlistId\":\"pl-2\",\"title\":\"Evening\",\"playlist\":"
      "[{\"id\":\"song-0\",\"playlistEntryId\":\"entry-3\",\"track\":1e19}]}";
  // Rows that cannot be read: no object, no id, no song array, or a type
  // that tells neither an own playlist nor a followed one.
  for (char const* row :
       {"1", "\"x\"", "null", "[]", "{\"playlistId\":[1],\"playlist\":[]}",
        "{\"playlistId\":{},\"playlist\":[]}", "{\"playlistId\":\"pl-9\",\"playlist\":{}}",
        "{\"playlistId\":\"pl-9\",\"playlist\":5}",
        "{\"playlistId\":\"pl-9\",\"playlist\":[],\"type\":\"5\"}",
        "{\"playlistId\":\"pl-9\",\"playlist\":[],\"type\":[5]}",
        "{\"playlistId\":\"pl-9\",\"playlist\":[],\"type\":9223372036854775808}",
        "{\"playlistId\":\"pl-9\",\"playlist\":[],\"type\":1e19}",
        "{\"playlistId\":\"pl-9\",\"playlist\":[],\"type\":-9999999999}",
        "{\"playlistId\":\"pl-9\",\"playlist\":[],\"type\":2.5}",
        "{\"playlistId\":\"pl-9\",\"playlist\":[],\"type\":true}"}) {
    SCOPED_TRACE(row);
    service.setAnswer("loadplaylist", "{\"playlists\":[" + std::string(row) + "," + rows + "]}");
    refreshAndWait();
    expectShownAsBefore();
  }
}

TEST_F(AnswerShapesTest, ListAndEditAnswersOfAnotherShapeGiveNothing) {
  boost::shared_ptr<ISong> const song = librarySong("song-1");
  ASSERT_TRUE(song);
  // A catalogue song, as a search finds it.
  boost::shared_ptr<ISong> const catalogue(new GooglePlayDirectSong("Tcat", session()));
  struct Case {
    char const* method;
    // The session's use of the answer; true when it gave nothing.
    std::function<bool()> use;
  };
  std::vector<Case> const cases = {
      {"search", [&] { std::string token; return session()->search("x", token).empty(); }},
      {"radio/fetchradiofeed", [&] { return session()->radioSongs("st-1").empty(); }},
      {"getephemthumbsup", [&] { return session()->thumbsUpSongs().empty(); }},
      {"loadsharedplaylist", [&] { return session()->sharedPlaylistSongs("t").empty(); }},
      {"radio/createstation",
       [&] {
         boost::shared_ptr<IPlaylist> station;
         session()->requestExecutor().addTaskAndWait(
             [&] { station = session()->createRadio(song, "song"); });
         return !station;
       }},
      {"addtoplaylist", [&] { return session()->addSongsToPlaylist("pl-1", {song}).empty(); }},
      {"createplaylist",
       [&] {
         session()->createUserPlaylist({song}, "Fresh");
         session()->requestExecutor().addTaskAndWait([] {});
         return app->editedPlaylists().empty();
       }},
      {"addsongstolocker",
       [&] {
         std::size_t const before = librarySize();
         session()->addAllAccessToLibrary({catalogue});
         session()->requestExecutor().addTaskAndWait([] {});
         return librarySize() == before;
       }},
  };
  std::vector<std::string> const answers = plus(
      kNoObject,
      {"[[0,1],5]", "[[0,1],[5]]", "[[0,1],{\"a\":1}]", "[[0,1],[[5,\"x\",null,{}]]]",
       "[[0,1],[[[18446744073709551616,-1,1e308]],[[1e19]],[[{}]]]]",
       "[[0,1],[{},{},[[{},{},{}]]]]", "[[0,1],[0,[[{},[]],[1e308,5]]]]", "{\"songIds\":5}",
       "{\"songIds\":[1,{\"playlistEntryId\":{}},{\"playlistEntryId\":[1]}],\"x\":1}"});
  for (Case const& c : cases) {
    for (std::string const& answer : answers) {
      SCOPED_TRACE(std::string(c.method) + " " + answer);
      service.setAnswer(c.method, answer);
      EXPECT_TRUE(c.use());
    }
    service.setAnswer(c.method, "");
  }
  expectShownAsBefore();

  // A station list of another shape leaves only "I'm Feeling Lucky".
  for (std::string const& answer : answers) {
    SCOPED_TRACE(answer);
    service.setAnswer("radio/loadradio", answer);
    refreshAndWait();
    expectShownAsBefore();
    for (PlaylistCategory const& category : session()->categories())
      if (category.type() == 1) {
        EXPECT_EQ(category.playlists().size(), 1u);
      }
  }
}

TEST_F(AnswerShapesTest, SignInAnswersOfAnotherShapeStillSignIn) {
  ASSERT_TRUE(runUntil([&] { return storedLibrarySongs() == 3; }));
  struct Case {
    std::string cookies;  // the stored cookie document
    std::string explore;  // the All Access answer
    bool allAccess;
  };
  std::string const stored = app->keychain()->password(kItem);
  std::vector<Case> const cases = {
      {stored, "5", false},
      {stored, "\"two words\"", false},
      {stored, "null", false},
      {stored, "{\"a\":1}", false},
      {stored, "{\"a\":1,\"b\":[]}", true},
      {stored, "[[0,1],{}]", true},
      {"{\"Name\":\"SID\"}", "", true},
      {"5", "", true},
      {"[1,\"x\",null,[],{\"Name\":[1],\"Value\":{\"v\":1}},{\"Name\":\"SID\",\"Value\":1e308}]",
       "", true},
      {"[{\"Name\":\"SID\",\"Value\":18446744073709551616,\"Domain\":true}]", "", true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.cookies + " " + c.explore);
    app->keychain()->save(kItem, kAccount, c.cookies);
    service.setAnswer("explore/loadexplore", c.explore);
    restart();
    googlePlay->restore();
    ASSERT_TRUE(runUntil([&] {
      return googlePlay->state() == GooglePlayService::Connected && idle() && librarySize() == 3;
    }));
    EXPECT_EQ(session()->isAllAccess(), c.allAccess);
    expectShownAsBefore();
  }
}

}  // namespace
}  // namespace Tulk

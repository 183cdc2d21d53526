// The client's requests against the stand-in's stateful answers, through the
// answer patch and the conversion: the shapes that the service sends, with
// their elisions, become the songs, entries and stations the session needs.

#include <gtest/gtest.h>

#include <memory>

#include "core/base/global_locale.h"
#include "core/googleplay/google_music_protocol.h"
#include "core/googleplay/google_play_conceiver.h"
#include "tests/googleplay/service_test_util.h"

namespace Tulk {
namespace {

class ServiceRoundTripTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    Base::initGlobalLocale();
    protocol.reset(new GoogleMusicProtocol(boost::weak_ptr<GooglePlaySession>()));
    protocol->cookies() = accountCookies();
    protocol->connection()->setUserAgent(kTestUserAgent);

    Standin::ServiceSong song;
    song.id = "Tcat1";
    // Brackets and double commas inside a string look like the elisions that the patch fills in;
    // the title must come through unchanged.
    song.title = "Title, with [brackets] and ,, commas";
    song.artist = "Artist";
    song.album = "Album";
    // Has no scheme; the client is expected to put "http:" in front.
    song.artUrl = "//art.standin.test/a.jpg";
    song.matchedKey = "Tcat1";
    song.durationMillis = 215000;
    song.track = 4;
    song.rating = 5;
    // Has little more than an id and a title, so its record comes with elided elements.
    Standin::ServiceSong second;
    second.id = "Tcat2";
    second.title = "Second";
    service.setCatalogue({song, second});
  }

  std::unique_ptr<IConceiver> conceive(GoogleMusicProtocol::Answer const& answer,
                                       int kind) {
    // EXPECT, because gtest's ASSERT macros work only in functions that return void. After a
    // missing answer the conversion goes on with a null value, and the test is already marked as
    // failed.
    EXPECT_TRUE(answer);
    ConceiverFactory<GooglePlayConceiver, GooglePlaySession> factory;
    // The unique_ptr takes over the object that the factory returns as a plain pointer.
    return std::unique_ptr<IConceiver>(factory.conceiver(
        answer ? *answer : Json::Value(), boost::weak_ptr<GooglePlaySession>(), kind));
  }

  std::unique_ptr<GoogleMusicProtocol> protocol;
};

TEST_F(ServiceRoundTripTest, CatalogueAnswersBecomeSongs) {
  std::unique_ptr<IConceiver> search =
      conceive(protocol->search("title"), AnswerKind::SongList);
  std::vector<SongEntry> songs = search->songs();
  ASSERT_EQ(2u, songs.size());
  ISong const& first = *songs[0].song();
  EXPECT_EQ("Tcat1", first.id());
  EXPECT_EQ("Title, with [brackets] and ,, commas", first.title());
  EXPECT_EQ("http://art.standin.test/a.jpg", first.albumArtUrl());
  EXPECT_EQ(215000u, first.durationMillis());
  EXPECT_EQ(4u, first.track());
  EXPECT_EQ(5u, first.rating());
  // Elided elements arrive as 0.
  EXPECT_EQ("0", songs[1].song()->artist());
  EXPECT_EQ(2u, search->artists().size());
  EXPECT_EQ("Album", search->albums().at(0)->name());

  std::unique_ptr<IConceiver> artist =
      conceive(protocol->fetchArtist("Artist"), AnswerKind::ArtistPage);
  // The catalogue is not narrowed here, so the artist's and the album's page hold both songs,
  // although the second names neither.
  EXPECT_EQ(2u, artist->songs().size());
  EXPECT_EQ("Album", artist->albums().at(0)->name());
  EXPECT_EQ(2u, conceive(protocol->fetchAlbum("Album"), AnswerKind::AlbumPage)
                    ->songs()
                    .size());
  for (auto const& answer :
       {protocol->fetchRadioFeed(""), protocol->loadSharedPlaylist("share"),
        protocol->getEphemThumbsUp()})
    EXPECT_EQ(2u, conceive(answer, AnswerKind::SongList)->songs().size());
  for (auto const& problem : service.problems()) ADD_FAILURE() << problem;
}

TEST_F(ServiceRoundTripTest, EditsReturnTheNewIds) {
  std::unique_ptr<IConceiver> created = conceive(
      protocol->createPlaylist({"a-b", "Tcat1"}, "Mine"), AnswerKind::CreatedPlaylist);
  boost::optional<std::string> playlistId = created->createdPlaylistId();
  // Must end the test when there is no id, since it is dereferenced below.
  ASSERT_TRUE(playlistId);
  std::vector<SongEntry> entries = created->songs();
  ASSERT_EQ(2u, entries.size());
  EXPECT_FALSE(entries[0].entryId().empty());
  // A new entry has its id but is not valid() yet, so the id can be used while the entry cannot
  // count as complete.
  EXPECT_FALSE(entries[0].valid());

  std::unique_ptr<IConceiver> added = conceive(
      protocol->addToPlaylist({"Tcat2"}, *playlistId), AnswerKind::AddedEntries);
  EXPECT_EQ(1u, added->songs().size());

  std::vector<SongEntry> locker =
      conceive(protocol->addSongsToLocker({"Tcat1", "Tcat2"}),
               AnswerKind::LockerAdditions)
          ->songs();
  ASSERT_EQ(2u, locker.size());
  // The additions come back in the order in which the ids were sent, and matchedKey links each to
  // its catalogue song.
  EXPECT_EQ("Tcat2", locker[1].song()->id());
  EXPECT_EQ("Tcat2", locker[1].song()->stringForKey("matchedKey"));

  GoogleMusicProtocol::Answer playlists = protocol->loadPlaylist();
  ASSERT_TRUE(playlists);
  EXPECT_EQ(*playlistId, (*playlists)["playlists"][0]["id"].asString());
  protocol->deletePlaylist(*playlistId);
  playlists = protocol->loadPlaylist();
  ASSERT_TRUE(playlists);
  EXPECT_EQ(0u, (*playlists)["playlists"].size());
  for (auto const& problem : service.problems()) ADD_FAILURE() << problem;
}

// The service keeps whatever fields an edit sends, and so must the demo's
// stand-in, also over its restart: the next library fetch gives them back.
TEST_F(ServiceRoundTripTest, EveryEditedFieldComesBackAfterTheServiceRestarts) {
  Standin::ServiceSong song;
  song.id = "a-1";
  song.title = "Old Title";
  song.artist = "Old Artist";
  song.album = "Old Album";
  song.year = 1968;
  song.track = 2;
  song.rating = 0;
  service.setLibrary({song}, 100);

  struct Case {
    char const* field;
    Json::Value sent;
  };
  // Where the song above has a value, the one sent differs, so a lost edit shows: the year goes
  // from 1968 to 1999, the rating from 0 to 5.
  Case const cases[] = {
      {"title", "New Title"},      {"artist", "New Artist"},
      {"album", "New Album"},      {"albumArtist", "Various"},
      {"genre", "Jazz"},           {"year", Json::UInt64(1999)},
      {"track", Json::UInt64(7)},  {"disc", Json::UInt64(2)},
      {"rating", Json::UInt64(5)}, {"playCount", Json::UInt64(12)},
      {"comment", "kept as sent"},
  };
  Json::Value entry(Json::objectValue);
  entry["id"] = "a-1";
  // All the fields travel in one entry, and its id tells the service which song to change.
  for (Case const& c : cases) entry[c.field] = c.sent;
  Json::Value entries(Json::arrayValue);
  entries.append(entry);
  protocol->modifyEntries(entries);

  // The stand-in of the next run starts from what this one saved.
  Json::Value const saved = service.savedState();
  // Emptied between saving and restoring, so that the song fetched below can only come from the
  // saved state.
  service.setLibrary({}, 100);
  service.restoreState(saved);

  std::vector<Json::Value> fetched;
  // Called with each page of tracks; whatever is not an array is passed over.
  protocol->loadAllTracks(
      [&fetched](Json::Value const& page) {
        if (page.isArray())
          for (Json::Value const& object : page) fetched.push_back(object);
      },
      "");
  ASSERT_EQ(1u, fetched.size());
  for (Case const& c : cases) {
    SCOPED_TRACE(c.field);
    // Checked first, because operator[] on a non-const Json::Value adds a missing member as null,
    // which would then read as "" or 0.
    ASSERT_TRUE(fetched[0].isMember(c.field));
    if (c.sent.isString())
      EXPECT_EQ(c.sent.asString(), fetched[0][c.field].asString());
    else
      EXPECT_EQ(c.sent.asUInt64(), fetched[0][c.field].asUInt64());
  }
  for (auto const& problem : service.problems()) ADD_FAILURE() << problem;
}

TEST_F(ServiceRoundTripTest, StationsComeAndGo) {
  std::unique_ptr<IConceiver> created = conceive(
      protocol->createStation("Artist", "Artist radio", 3), AnswerKind::CreatedStation);
  boost::optional<std::string> stationId = created->createdStationId();
  ASSERT_TRUE(stationId);
  // Only has to exist on the service for the list below, so its id is not kept.
  conceive(protocol->createStation("lib-1", "Library radio", 0),
           AnswerKind::CreatedStation);

  // The argument holds the ids of the library's songs. Of the two stations, the one seeded by
  // "lib-1" finds no match in it, while the artist's station needs none.
  std::vector<StationRecord> stations =
      conceive(protocol->loadRadio(), AnswerKind::StationList)
          ->stations(std::vector<std::string>{"lib-2"});
  // The station seeded by a library song that the library lacks is left out.
  ASSERT_EQ(1u, stations.size());
  EXPECT_EQ(*stationId, stations[0].stationId);
  EXPECT_EQ("Artist radio", stations[0].name);

  protocol->deleteStation(*stationId);
  // Empty although "Library radio" is still on the service: it is left out again for its missing
  // seed song.
  EXPECT_TRUE(conceive(protocol->loadRadio(), AnswerKind::StationList)
                  ->stations(std::vector<std::string>{"lib-2"})
                  .empty());
  for (auto const& problem : service.problems()) ADD_FAILURE() << problem;
}

}  // namespace
}  // namespace Tulk

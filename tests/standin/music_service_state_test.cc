// The demo service's state between runs: what it saves comes back, and a
// state file of another shape (edited by hand, cut short, an older or newer
// form) gives what is usable of it instead of stopping the service.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/reader.h>

#include "standin/standin_music_service.h"
#include "standin/standin_server.h"

namespace Standin {
namespace {

Json::Value parsed(std::string const& text) {
  Json::Value value;
  EXPECT_TRUE(Json::Reader().parse(text, value)) << text;
  return value;
}

class MusicServiceStateTest : public ::testing::Test {
 protected:
  MusicServiceStateTest() : service(server, MusicServiceConfig()) {}

  Server server{1};
  MusicService service;
};

TEST_F(MusicServiceStateTest, WhatIsSavedComesBackInANewService) {
  ServiceSong song;
  song.id = "s1";
  song.title = "Copper Lantern";
  song.artist = "Amber Wires";
  song.durationMillis = 34000;
  song.track = 3;
  song.rating = 5;
  service.setLibrary({song}, 100);
  service.addPlaylist("p1", "Road Trip", {"s1"});

  Server otherServer(1);
  MusicService restored(otherServer, MusicServiceConfig());
  restored.restoreState(service.savedState());
  ASSERT_EQ(restored.library().size(), 1u);
  EXPECT_EQ(restored.library()[0].title, "Copper Lantern");
  EXPECT_EQ(restored.library()[0].durationMillis, 34000u);
  EXPECT_EQ(restored.library()[0].track, 3u);
  EXPECT_EQ(restored.library()[0].rating, 5);
  ASSERT_EQ(restored.playlists().size(), 1u);
  EXPECT_EQ(restored.playlists()[0].name, "Road Trip");
  EXPECT_EQ(restored.playlists()[0].songIds, std::vector<std::string>{"s1"});
}

TEST_F(MusicServiceStateTest, FieldsOfAnotherShapeReadAsAbsent) {
  struct Case {
    char const* state;
    std::size_t songs;
    std::string title;
    unsigned durationMillis;
    int rating;
    std::size_t playlists;
  };
  Case const cases[] = {
      // Not an object at all: nothing changes.
      {R"([1, 2])", 0, "", 0, -1, 0},
      {R"("text")", 0, "", 0, -1, 0},
      // Lists of another type are left as they are.
      {R"({"library": {"id": "s1"}, "playlists": 7, "signIns": {}, "nextId": "9"})", 0, "", 0, -1, 0},
      // Song fields of another type: text from an object, a negative or
      // too large count, a rating beyond int.
      {R"({"library": [{"id": "s1", "title": {"a": 1}, "durationMillis": -5, "rating": 1e20}]})", 1, "", 0,
       -1, 0},
      {R"({"library": [{"id": "s1", "title": ["x"], "durationMillis": 99999999999, "rating": "5"}]})", 1,
       "", 0, -1, 0},
      {R"({"library": [7, "s", {"id": "s2", "title": "Fire Paper", "durationMillis": 41000, "rating": 1}]})",
       1, "Fire Paper", 41000, 1, 0},
      // Playlist rows of another shape: rows that are no objects are left
      // out, fields of another type read as absent.
      {R"({"playlists": [3, {"id": {}, "name": 5, "entries": "e", "songIds": [1, "s1"], "followed": "yes"}]})",
       0, "", 0, -1, 1},
  };
  for (Case const& c : cases) {
    Server otherServer(1);
    MusicService restored(otherServer, MusicServiceConfig());
    restored.restoreState(parsed(c.state));
    SCOPED_TRACE(c.state);
    ASSERT_EQ(restored.library().size(), c.songs);
    if (c.songs) {
      EXPECT_EQ(restored.library()[0].title, c.title);
      EXPECT_EQ(restored.library()[0].durationMillis, c.durationMillis);
      EXPECT_EQ(restored.library()[0].rating, c.rating);
    }
    ASSERT_EQ(restored.playlists().size(), c.playlists);
    if (c.playlists) {
      EXPECT_EQ(restored.playlists()[0].id, "");
      EXPECT_EQ(restored.playlists()[0].name, "");
      EXPECT_TRUE(restored.playlists()[0].entries.empty());
      EXPECT_EQ(restored.playlists()[0].songIds, std::vector<std::string>{"s1"});
      EXPECT_FALSE(restored.playlists()[0].followed);
    }
  }
}

}  // namespace
}  // namespace Standin

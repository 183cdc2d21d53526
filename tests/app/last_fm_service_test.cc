#include "core/app/last_fm_service.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "core/app/last_fm_protocol.h"
#include "tests/app/last_fm_test_env.h"

namespace Tulk {
namespace {

// Builds a list in the form Last.fm uses, with the address under "#text". Pairs in a vector keep
// their order and may repeat a size, which matters where the first of two equal sizes must win.
Json::Value imageList(std::vector<std::pair<char const*, char const*>> const& images) {
  Json::Value list(Json::arrayValue);
  for (auto const& image : images) {
    Json::Value entry(Json::objectValue);
    entry["size"] = image.first;
    entry["#text"] = image.second;
    list.append(entry);
  }
  return list;
}

TEST(LastFmImageChoice, TheSmallestImageOfAtLeastTheWantedSizeElseTheLargest) {
  Json::Value const all = imageList({{"small", "s"},
                                     {"medium", "m"},
                                     {"large", "l"},
                                     {"extralarge", "xl"},
                                     {"mega", "mega"}});
  // The sizes around each step show where it lies: 34 still takes the small image and 35 the
  // medium one, 174 the large and 175 the extralarge, 300 the extralarge and 301 the mega. At 2000
  // no image is big enough, so the largest is taken. Zero and negative sizes are met by the
  // smallest.
  struct Case {
    int size;
    char const* chosen;
  } const cases[] = {{100, "l"},   {174, "l"},    {175, "xl"}, {300, "xl"},
                     {301, "mega"}, {2000, "mega"}, {0, "s"},    {-5, "s"},
                     {34, "s"},    {35, "m"}};
  for (Case const& c : cases) {
    EXPECT_EQ(LastFmService::chooseImage(all, c.size), c.chosen) << c.size;
  }
}

TEST(LastFmImageChoice, EntriesThatCannotBeUsed) {
  // "xlarge" and "extralarge" are the same size, so the earlier entry wins. An entry with an empty
  // address or an unknown size name is passed over as if it were absent: a wish for 1000 skips
  // "huge" and ends at the medium image, the largest usable one. With nothing usable the result is
  // an empty string.
  struct Case {
    char const* what;
    Json::Value images;
    int size;
    char const* chosen;
  } const cases[] = {
      {"xlarge first", imageList({{"xlarge", "x"}, {"extralarge", "e"}}), 300, "x"},
      {"extralarge first", imageList({{"extralarge", "e"}, {"xlarge", "x"}}), 300, "e"},
      {"empty address", imageList({{"mega", ""}, {"small", "s"}}), 2000, "s"},
      {"all empty", imageList({{"mega", ""}, {"small", ""}}), 0, ""},
      {"unknown size name", imageList({{"huge", "h"}, {"", "n"}, {"medium", "m"}}), 1000, "m"},
      {"no array", Json::Value(Json::objectValue), 0, ""},
      {"null", Json::Value(), 0, ""},
      {"elements not objects", Json::Value(Json::arrayValue), 0, ""},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(LastFmService::chooseImage(c.images, c.size), c.chosen) << c.what;
  }
  // Elements that are no objects have no size or address to read, and must be skipped without an
  // exception.
  Json::Value odd(Json::arrayValue);
  odd.append(3);
  odd.append("text");
  EXPECT_EQ(LastFmService::chooseImage(odd, 0), "");
}

class LastFmLookupTest : public LastFmTestEnv {
 protected:
  std::string lookUp(std::string const& artist, std::string const& album,
                     std::string const& track, int size) {
    // The owner lives until the waiting call returns, so lookups made through this helper are
    // never dropped for want of one.
    boost::shared_ptr<int> owner = boost::make_shared<int>(0);
    return LastFmService::getAlbumArtUrlForArtist(artist, album, track, size,
                                                  owner);
  }
  // Gives the calls since the start of the test, not since the last lookup, so a caller that wants
  // the newest has to cut off the earlier ones.
  std::vector<std::string> methodsCalled() {
    std::vector<std::string> methods;
    for (auto const& call : _lastFm.calls()) {
      // EXPECT and not ASSERT, because a failed ASSERT returns without a value and cannot be used
      // in a function that returns one.
      EXPECT_TRUE(call.signatureValid);
      methods.push_back(call.method);
    }
    return methods;
  }
  // The address names both its source and its size, so one comparison checks both. There is no
  // medium image, so a wish for 100 leads to the one of 174.
  static Standin::LastFm::Images images(char const* prefix) {
    return {{"small", std::string(prefix) + "-34"},
            {"large", std::string(prefix) + "-174"},
            {"mega", std::string(prefix) + "-1500"}};
  }
};

TEST_F(LastFmLookupTest, SourcesAreTriedInTheirOrder) {
  _lastFm.addAlbum("Ann", "Known", images("album"));
  _lastFm.addArtist("Ann", images("artist"));
  _lastFm.addTrack("Ann", "Song", images("track"));
  _lastFm.addTrack("Ann", "Bare", Standin::LastFm::Images());
  // A given album is asked for alone. Without an album the track is asked for, and the artist
  // after it if that gave no image. With neither, the artist is asked for directly.
  struct Case {
    char const* album;
    char const* track;
    int size;
    char const* url;
    std::vector<std::string> methods;
  } const cases[] = {
      {"Known", "Song", 100, "album-174", {"album.getInfo"}},
      // An album Last.fm does not know: no fallback to the artist.
      {"Unknown", "", 100, "", {"album.getInfo"}},
      {"", "", 2000, "artist-1500", {"artist.getInfo"}},
      {"", "Song", 0, "track-34", {"track.getInfo"}},
      // A known track whose album has no images: the artist follows.
      {"", "Bare", 100, "artist-174", {"track.getInfo", "artist.getInfo"}},
      {"", "Unknown", 100, "artist-174", {"track.getInfo", "artist.getInfo"}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.album) + "/" + c.track);
    std::size_t const before = _lastFm.calls().size();
    EXPECT_EQ(lookUp("Ann", c.album, c.track, c.size), c.url);
    std::vector<std::string> methods = methodsCalled();
    // Drops the calls of the earlier rows. Four calls precede the fifth row, for example, so only
    // its own track and artist requests are left to compare.
    methods.erase(methods.begin(), methods.begin() + before);
    EXPECT_EQ(methods, c.methods);
  }
}

// Information answers of any shape give an address only from a well-made
// image entry; a step of the wrong shape reads as a missing one, so a track
// answer without a usable list still falls back to the artist's.
TEST_F(LastFmLookupTest, AnswersOfTheWrongShapeGiveNoAddress) {
  // The artist has images, so a track row that falls back has something to find, and an empty
  // result in an album row shows that no fallback took place.
  _lastFm.addArtist("Ann", images("artist"));
  // One broken entry does not spoil the list: the row that yields "good" has a number before the
  // usable entry and a size that is no text after it.
  struct Case {
    char const* method;
    char const* answer;
    char const* url;
  } const cases[] = {
      {"album.getInfo", "[]", ""},
      {"album.getInfo", "[{\"album\":{}}]", ""},
      {"album.getInfo", "3", ""},
      {"album.getInfo", "\"album\"", ""},
      {"album.getInfo", "null", ""},
      {"album.getInfo", "{\"album\":[{\"image\":[]}]}", ""},
      {"album.getInfo", "{\"album\":\"x\"}", ""},
      {"album.getInfo", "{\"album\":{\"image\":{\"size\":\"large\",\"#text\":\"a\"}}}", ""},
      {"album.getInfo", "{\"album\":{\"image\":\"a\"}}", ""},
      {"album.getInfo",
       "{\"album\":{\"image\":[1,\"a\",null,[],{\"size\":[\"large\"],\"#text\":\"b\"},"
       "{\"size\":\"large\",\"#text\":{\"u\":\"c\"}},{\"size\":{},\"#text\":[]}]}}",
       ""},
      {"album.getInfo",
       "{\"album\":{\"image\":[7,{\"size\":\"large\",\"#text\":\"good\"},"
       "{\"size\":18446744073709551616,\"#text\":\"big\"}]}}",
       "good"},
      {"track.getInfo", "{\"track\":[]}", "artist-174"},
      {"track.getInfo", "{\"track\":{\"album\":\"x\"}}", "artist-174"},
      {"track.getInfo", "{\"track\":{\"album\":{\"image\":{}}}}", "artist-174"},
      {"track.getInfo", "-99999999999999999999999", "artist-174"},
      {"artist.getInfo", "{\"artist\":{\"image\":null}}", ""},
      {"artist.getInfo", "{\"artist\":17}", ""},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.answer);
    _lastFm.answerRaw(c.method, c.answer);
    std::string const method = c.method;
    // The names given steer the lookup to the method under test: an album for the album rows, a
    // track for the track rows, and neither for the artist rows.
    std::string const album = method == "album.getInfo" ? "Known" : "";
    std::string const track = method == "track.getInfo" ? "Song" : "";
    EXPECT_EQ(lookUp("Ann", album, track, 100), c.url);
    // Cleared so that the raw answer cannot reach a later row that asks the same method.
    _lastFm.clearRaw(c.method);
  }
}

TEST_F(LastFmLookupTest, AnEmptyArtistOrAFailedRequestGivesNothing) {
  // The artist is required: album and track are both given here, and still nothing is sent.
  EXPECT_EQ(lookUp("", "Known", "Song", 100), "");
  EXPECT_TRUE(_lastFm.calls().empty());
  _lastFm.answerRaw("album.getInfo", "oops", 500);
  EXPECT_EQ(lookUp("Ann", "Known", "", 100), "");
}

TEST_F(LastFmLookupTest, AnOwnerGoneBeforeTheTaskStartsMakesNoRequest) {
  // The service could answer this lookup, so the empty results below can come only from the
  // missing owner.
  _lastFm.addArtist("Ann", images("artist"));
  boost::shared_ptr<int> owner = boost::make_shared<int>(0);
  boost::weak_ptr<void> weak = owner;
  owner.reset();
  EXPECT_EQ(LastFmService::getAlbumArtUrlForArtist("Ann", "", "", 0, weak), "");

  // Gone while the lookup waits behind other Last.fm work.
  std::mutex mutex;
  std::condition_variable wake;
  bool release = false;
  // Occupies the executor until released, so a lookup started meanwhile has to queue behind it.
  LastFmProtocol::lastFmExecutor()->addTask([&] {
    std::unique_lock<std::mutex> lock(mutex);
    // The condition is tested before waiting, so a release that comes before this task starts is
    // not missed.
    wake.wait(lock, [&] { return release; });
  });
  owner = boost::make_shared<int>(0);
  weak = owner;
  // Differs from the expected empty string, which shows that the lookup did return.
  std::string result = "unset";
  // The lookup blocks its caller, so it needs a thread of its own while this one lets the owner go
  // and releases the executor.
  std::thread caller([&] {
    result = LastFmService::getAlbumArtUrlForArtist("Ann", "", "", 0, weak);
  });
  // It does not matter whether the other thread has queued its lookup yet. The executor is still
  // held, so the owner is gone before that task can start.
  owner.reset();
  {
    std::lock_guard<std::mutex> lock(mutex);
    release = true;
  }
  wake.notify_all();
  // The other thread writes result, so it may be read only after the join.
  caller.join();
  EXPECT_EQ(result, "");
  EXPECT_TRUE(_lastFm.calls().empty());

  // A living owner gets its answer.
  owner = boost::make_shared<int>(0);
  EXPECT_EQ(LastFmService::getAlbumArtUrlForArtist("Ann", "", "", 0, owner),
            "artist-34");
}

TEST_F(LastFmLookupTest, WithoutAKeyAndASecretNothingIsSent) {
  _lastFm.addArtist("Ann", images("artist"));
  struct Case {
    // Neither, the key alone and the secret alone: both are needed before anything is sent.
    char const* apiKey;
    char const* secret;
  } const cases[] = {{"", ""}, {Standin::LastFm::kApiKey, ""}, {"", Standin::LastFm::kSecret}};
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.apiKey) + "/" + c.secret);
    LastFmSettings settings = _settings;
    settings.apiKey = c.apiKey;
    settings.sharedSecret = c.secret;
    useSettings(settings);
    EXPECT_EQ(lookUp("Ann", "", "", 0), "");
  }
  EXPECT_TRUE(_lastFm.calls().empty());
}

// Meaningful in a build given TULK_LASTFM_API_KEY and
// TULK_LASTFM_SHARED_SECRET: the stand-in takes that pair, and the calls
// made with the defaults are signed with it.
TEST_F(LastFmLookupTest, TheBuildsKeyAndSecretSignTheCalls) {
  LastFmSettings built;
  if (!built.isSetUp()) GTEST_SKIP() << "built without a Last.fm key";
  _lastFm.acceptKey(lastFmApiKey(), lastFmSharedSecret());
  built.scheme = _settings.scheme;
  built.apiHost = _settings.apiHost;
  built.authHost = _settings.authHost;
  useSettings(built);
  _lastFm.addArtist("Ann", images("artist"));
  EXPECT_EQ(lookUp("Ann", "", "", 0), "artist-34");
  std::vector<Standin::LastFm::Call> const calls = _lastFm.calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].signatureValid);
  EXPECT_EQ(calls[0].params.at("api_key"), lastFmApiKey());
  // The secret only enters the signature.
  EXPECT_EQ(calls[0].wire.find(lastFmSharedSecret()), std::string::npos);
}

}  // namespace
}  // namespace Tulk

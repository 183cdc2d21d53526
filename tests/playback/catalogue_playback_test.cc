// Catalogue songs of a signed-in account played through the real player,
// controller and pipeline against the stand-in, heard through the capture
// worker at the pace of real playback: a search hit, a radio station with
// its next song prepared, the rating of a hit, and the sign-out that ends
// the account's playback.
#include <atomic>
#include <chrono>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "core/googleplay/google_play_radio.h"
#include "core/model/basic_playlist.h"
#include "core/playback/capture_worker.h"
#include "core/playback/playback_controller.h"
#include "core/playback/player.h"
#include "core/base/default_executor.h"
#include "tests/googleplay/account_test_util.h"
#include "tests/playback/fixed_song_array.h"
#include "tests/playback/test_media.h"

namespace Tulk {
namespace {

using TestMedia::Clip;

const int kCycleBytes = CaptureWorker::kFramesPerCycle * kBytesPerFrame;

Standin::ServiceSong catalogueSong(std::string const& id, Clip const& clip) {
  Standin::ServiceSong song;
  song.id = id;
  song.title = "Sine " + id;
  song.artist = "Far Artist";
  song.album = "Far Album";
  song.durationMillis = static_cast<unsigned>(clip.sourceFrames * 1000 / 44100);
  return song;
}

class CataloguePlaybackTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    char const* ids[] = {"Tone", "Ttwo", "Tthree"};
    std::vector<Standin::ServiceSong> catalogue;
    for (int i = 0; i < 3; ++i) {
      catalogue.push_back(catalogueSong(ids[i], TestMedia::sineThird(i)));
      // The second song comes in two parts, as long songs do.
      service.setStream(ids[i], TestMedia::sineThird(i).bytes, i == 1 ? 2 : 1);
    }
    service.setCatalogue(catalogue);
    service.setLibrary(Standin::MusicService::makeLibrary(2), 100);
    start();
    googlePlay->connect();
    ASSERT_TRUE(runUntil([&] {
      return googlePlay->state() == GooglePlayService::Connected && idle() && librarySize() == 2;
    }));
    service.clear();

    _worker.reset(new CaptureWorker(CaptureWorker::kRealTime));
    _controller = PlaybackController::create(_worker);
    _player = Player::create(_controller);
  }

  void TearDown() override {
    Base::MainQueue::runUntil([] { return false; }, std::chrono::milliseconds(200));
    _controller->shutdown();
    // The controller and its delegate hold each other.
    _controller->setDelegate(boost::shared_ptr<PlaybackControllerDelegate>());
    Base::MainQueue::runPending();
    _player.reset();
    AccountTest::TearDown();
  }

  std::vector<std::string> playRequests() {
    std::vector<std::string> ids;
    for (Standin::ServiceCall const& call : service.callsTo("play")) {
      EXPECT_TRUE(call.problems.empty()) << ::testing::PrintToString(call.problems);
      EXPECT_NE(call.query.find("&mjck=" + call.params["id"].asString() + "&"),
                std::string::npos)
          << call.query;
      ids.push_back(call.params["id"].asString());
    }
    return ids;
  }

  boost::shared_ptr<CaptureWorker> _worker;
  boost::shared_ptr<PlaybackController> _controller;
  boost::shared_ptr<Player> _player;
};

// Between the first and the last sound every pull was served in full.
void expectNoGap(std::vector<int> const& cycles) {
  size_t first = 0;
  while (first < cycles.size() && cycles[first] == 0) ++first;
  size_t last = cycles.size();
  while (last > first && cycles[last - 1] == 0) --last;
  ASSERT_LT(first, last);
  for (size_t i = first; i + 1 < last; ++i)
    ASSERT_EQ(kCycleBytes, cycles[i]) << "cycle " << i - first << " after the first sound";
}

TEST_F(CataloguePlaybackTest, ASearchHitPlaysAndItsRatingReachesTheService) {
  std::string token;
  std::vector<SongEntry> hits = session()->search("sine", token);
  SongEntry hit;
  for (SongEntry const& entry : hits)
    if (entry.song()->id() == "Ttwo") hit = entry;
  ASSERT_TRUE(hit.valid());
  EXPECT_EQ(hit.song()->session(), session());

  auto songs = boost::make_shared<FixedSongArray>(std::vector<SongEntry>{hit});
  auto playlist = boost::make_shared<BasicPlaylist>(boost::weak_ptr<ISession>(session()),
                                                    "hits", "hits", songs);
  _player->playEntry(playlist, hit);
  std::vector<float> const& expected = TestMedia::referenceDecode(TestMedia::sineThird(1));
  // The only entry: the player stops once it has been heard.
  ASSERT_TRUE(runUntil([&] { return !_player->playedSong().lastValue().valid(); },
                       std::chrono::seconds(90)));
  ASSERT_TRUE(runUntil([&] { return !_worker->isPlaying(); }));
  Base::MainQueue::runUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_EQ(playRequests(), std::vector<std::string>{"Ttwo"});
  std::vector<float> captured = _worker->samples();
  ASSERT_GE(captured.size(), expected.size());
  EXPECT_LE(TestMedia::maxDifference(expected, captured, 0), 1e-6f);
  expectNoGap(_worker->cycleResults());

  // The rating cycle: thumbs up, sent once with the catalogue id.
  EXPECT_EQ(hit.song()->rating(), 0u);
  _player->cycleRating(hit.song());
  EXPECT_EQ(hit.song()->rating(), 5u);
  session()->requestExecutor().addTaskAndWait([] {});
  std::vector<Standin::ServiceCall> edits = service.callsTo("modifyentries");
  ASSERT_EQ(edits.size(), 1u);
  Json::Value const& entries = edits[0].params["entries"];
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0u]["id"].asString(), "Ttwo");
  EXPECT_EQ(entries[0u]["rating"].asInt(), 5);
  EXPECT_EQ(entries[0u]["type"].asInt(), 5);
  EXPECT_TRUE(edits[0].problems.empty());
}

TEST_F(CataloguePlaybackTest, ARadioStationPlaysAndPreparesItsNextSong) {
  boost::shared_ptr<GooglePlayRadio> station =
      GooglePlayRadio::create("Mix", "st-1", boost::weak_ptr<GooglePlaySession>(session()));
  boost::shared_ptr<ISongArray> songs = station->songArray();
  ASSERT_TRUE(runUntil([&] { return songs->count() >= 3; }));
  ASSERT_EQ(songs->entryAt(0).song()->id(), "Tone");
  ASSERT_EQ(songs->entryAt(1).song()->id(), "Ttwo");

  // When the second song is announced, its stream has been asked for
  // already: it was prepared while the first one played.
  std::atomic<int> requestsAtSwitch{-1};
  boost::shared_ptr<Base::SignalConnectionTokenBase> token = _player->playedSong().connect(
      [&](SongEntry entry) {
        if (entry.valid() && entry.song()->id() == "Ttwo" && requestsAtSwitch < 0)
          requestsAtSwitch = static_cast<int>(service.callsTo("play").size());
      },
      Base::defaultExecutor());
  _player->playEntry(station, songs->entryAt(0));

  std::vector<float> expected = TestMedia::referenceDecode(TestMedia::sineThird(0));
  std::vector<float> const& second = TestMedia::referenceDecode(TestMedia::sineThird(1));
  expected.insert(expected.end(), second.begin(), second.end());
  ASSERT_TRUE(runUntil([&] { return _worker->samples().size() >= expected.size() + 44100; },
                       std::chrono::seconds(90)));
  _player->playPause();
  Base::MainQueue::runUntil([] { return false; }, std::chrono::milliseconds(300));
  token.reset();

  EXPECT_EQ(requestsAtSwitch.load(), 2);
  std::vector<std::string> requested = playRequests();
  ASSERT_GE(requested.size(), 2u);
  EXPECT_EQ(requested[0], "Tone");
  EXPECT_EQ(requested[1], "Ttwo");
  std::vector<float> captured = _worker->samples();
  ASSERT_GE(captured.size(), expected.size());
  EXPECT_LE(TestMedia::maxDifference(expected, captured, 0), 1e-6f);
  expectNoGap(_worker->cycleResults());
  EXPECT_EQ(service.callsTo("radio/fetchradiofeed")[0].params[0u].asString(), "st-1");
}

// After the sign-out nothing of the account plays on: neither the song
// that was playing nor the one prepared to follow it.
TEST_F(CataloguePlaybackTest, SigningOutStopsTheAccountsSongsAndStartsNoNextOne) {
  app->setPlayer(_player);
  // Songs of minutes: the first still plays when the sign-out comes.
  for (char const* id : {"Tone", "Ttwo", "Tthree"})
    service.setStream(id, TestMedia::longSweep().bytes, 1);
  std::string token;
  std::vector<SongEntry> hits = session()->search("sine", token);
  ASSERT_EQ(hits.size(), 3u);
  auto songs = boost::make_shared<FixedSongArray>(hits);
  auto playlist = boost::make_shared<BasicPlaylist>(boost::weak_ptr<ISession>(session()),
                                                    "hits", "hits", songs);
  std::vector<std::string> published;
  boost::shared_ptr<Base::SignalConnectionTokenBase> const playedToken =
      _player->playedSong().connect(
          [&published](SongEntry entry) { published.push_back(entry.entryId()); },
          Base::defaultExecutor());
  _player->playEntry(playlist, hits[0]);
  // Playing, and the following song prepared: its stream has been asked for.
  ASSERT_TRUE(runUntil([&] { return service.callsTo("play").size() == 2; },
                       std::chrono::seconds(60)));
  ASSERT_TRUE(runUntil([&] { return _worker->samples().size() > 44100u; }));
  ASSERT_TRUE(_player->playing().lastValue());
  std::size_t const before = published.size();

  googlePlay->disconnect();
  EXPECT_FALSE(_player->playedSong().lastValue().valid());
  EXPECT_FALSE(_player->playing().lastValue());
  ASSERT_TRUE(runUntil([&] { return !_worker->isPlaying() && !_controller->currentSong(); }));
  std::size_t const heard = _worker->samples().size();
  // Longer than the prepared song would take to be switched to and begun.
  Base::MainQueue::runUntil([] { return false; }, std::chrono::seconds(4));
  EXPECT_EQ(service.callsTo("play").size(), 2u) << "no further stream asked for";
  EXPECT_EQ(_worker->samples().size(), heard) << "nothing heard after the sign-out";
  EXPECT_FALSE(_player->playedSong().lastValue().valid());
  for (std::size_t i = before; i < published.size(); ++i)
    EXPECT_EQ(published[i], "") << "no song of the account started";
  app->setPlayer(boost::shared_ptr<IPlayer>());
}

}  // namespace
}  // namespace Tulk

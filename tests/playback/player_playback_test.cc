// The player driving the real controller and pipeline, heard through the
// capture worker at the pace of real playback.
#include "core/playback/player.h"

#include <dirent.h>

#include <algorithm>
#include <set>
#include <chrono>
#include <thread>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "core/base/default_executor.h"
#include "core/base/global_locale.h"
#include "core/base/main_queue.h"
#include "core/model/basic_playlist.h"
#include "core/playback/capture_worker.h"
#include "core/playback/playback_controller.h"
#include "tests/playback/fixed_song_array.h"
#include "tests/playback/memory_playback_data.h"
#include "tests/playback/player_test_session.h"
#include "tests/playback/served_playback_data.h"
#include "tests/playback/test_media.h"
#include "standin/standin_server.h"
#include "tests/support/fake_app.h"

namespace Tulk {
namespace {

using TestMedia::Clip;

const std::chrono::seconds kEventually(90);
const int kCycleBytes = CaptureWorker::kFramesPerCycle * 8;

int threadCount() {
  int count = 0;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.';
    closedir(tasks);
  }
  return count;
}

unsigned durationOf(Clip const& clip) {
  return static_cast<unsigned>(clip.sourceFrames * 1000 / 44100);
}

class PlayerPlaybackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Base::initGlobalLocale();
    _app = FakeApp::install();
    _worker.reset(new CaptureWorker(CaptureWorker::kRealTime));
    _controller = PlaybackController::create(_worker);
    _session = PlayerTestSession::create(_app);
  }

  void TearDown() override {
    // Let the player's last requests run before the process may end.
    Base::MainQueue::runUntil([] { return false; }, std::chrono::milliseconds(200));
    _controller->shutdown();
    // The controller and its delegate hold each other.
    _controller->setDelegate(boost::shared_ptr<PlaybackControllerDelegate>());
    Base::MainQueue::runPending();
    IApp::setInstance(boost::shared_ptr<IApp>());
  }

  void makePlayer() {
    _player = Player::create(_controller);
    _playedToken = _player->playedSong().connect(
        [this](SongEntry entry) { _playedOrder.push_back(entry.entryId()); },
        Base::defaultExecutor());
    _playedOrder.clear();
  }

  // The three parts of the long sine as songs "a", "b", "c" of one list,
  // each stream held in memory.
  boost::shared_ptr<IPlaylist> sineThirdsPlaylist() {
    std::map<std::string, std::string> bytes;
    std::vector<SongEntry> entries;
    for (int i = 0; i < 3; ++i) {
      std::string id(1, static_cast<char>('a' + i));
      Clip const& clip = TestMedia::sineThird(i);
      bytes[id] = clip.bytes;
      _clips[id] = &clip;
      entries.push_back(SongEntry(_session->makeSong(id, durationOf(clip)), "e" + id));
    }
    _session->setDataSource([bytes](std::string const& id) -> boost::shared_ptr<IPlaybackData> {
      return MemoryPlaybackData::complete(bytes.at(id));
    });
    _array = boost::make_shared<FixedSongArray>(entries);
    return boost::make_shared<BasicPlaylist>(boost::weak_ptr<ISession>(_session), "thirds",
                                             "thirds", _array);
  }

  // The clip as song "a" (entry "ea"), the only one of its list.
  boost::shared_ptr<IPlaylist> oneSongPlaylist(Clip const& clip, SongEntry* entry) {
    std::string const bytes = clip.bytes;
    _session->setDataSource([bytes](std::string const&) -> boost::shared_ptr<IPlaybackData> {
      return MemoryPlaybackData::complete(bytes);
    });
    *entry = SongEntry(_session->makeSong("a", durationOf(clip)), "ea");
    _array = boost::make_shared<FixedSongArray>(std::vector<SongEntry>{*entry});
    return boost::make_shared<BasicPlaylist>(boost::weak_ptr<ISession>(_session), "one", "one",
                                             _array);
  }

  // The reference sound of the songs one after the other.
  std::vector<float> joined(std::vector<std::string> const& songs) {
    std::vector<float> sound;
    for (auto const& id : songs) {
      std::vector<float> const& part = TestMedia::referenceDecode(*_clips.at(id));
      sound.insert(sound.end(), part.begin(), part.end());
    }
    return sound;
  }

  boost::shared_ptr<FakeApp> _app;
  boost::shared_ptr<CaptureWorker> _worker;
  boost::shared_ptr<PlaybackController> _controller;
  boost::shared_ptr<PlayerTestSession> _session;
  boost::shared_ptr<FixedSongArray> _array;
  boost::shared_ptr<Player> _player;
  std::map<std::string, Clip const*> _clips;
  std::vector<std::string> _playedOrder;  // entry ids as published, "" when stopped
  boost::shared_ptr<Base::SignalConnectionTokenBase> _playedToken;
};

// The samples the controller handed over, pull by pull, without the
// padding the capture adds to a short pull. Pulls that found nothing (the
// decoder had not caught up on a loaded machine) add nothing.
struct HandedOver {
  std::vector<float> samples;
  // Where each short pull ended, in samples from the first.
  std::vector<size_t> shortPullEnds;
};

HandedOver handedOver(CaptureWorker& worker) {
  std::vector<int> const cycles = worker.cycleResults();  // first: samples only grow
  std::vector<float> const padded = worker.samples();
  size_t const cycleFloats = kCycleBytes / sizeof(float);
  HandedOver result;
  size_t at = 0;
  for (int delivered : cycles) {
    if (delivered <= 0) continue;
    if (at + cycleFloats > padded.size()) break;
    size_t const floats = static_cast<size_t>(delivered) / sizeof(float);
    result.samples.insert(result.samples.end(), padded.begin() + at, padded.begin() + at + floats);
    if (delivered < kCycleBytes) result.shortPullEnds.push_back(result.samples.size());
    at += cycleFloats;
  }
  return result;
}

struct ModeCase {
  char const* name;
  int repeat;
  bool shuffle;
  // The songs heard, in order, before the test looks (list order; with
  // shuffle the list's own shuffle order from "a" is used instead).
  std::vector<std::string> heard;
  bool stopsAfter;
};

void PrintTo(ModeCase const& mode, std::ostream* out) { *out << mode.name; }

class PlayerModesTest : public PlayerPlaybackTest,
                        public ::testing::WithParamInterface<ModeCase> {};

TEST_P(PlayerModesTest, OrderStopsAndGaplessSwitches) {
  ModeCase const& mode = GetParam();
  _app->fakePreferences().setIntegerForKey("repeat", mode.repeat);
  _app->fakePreferences().setBoolForKey("shuffle", mode.shuffle);
  auto playlist = sineThirdsPlaylist();
  std::vector<std::string> heard = mode.heard;
  if (mode.shuffle) {
    _array->reshuffleWithSeed(_array->entryAt(0), 7);
    heard = {"a"};
    SongEntry at = _array->entryAt(0);
    for (int i = 0; i < 2; ++i) {
      at = _array->adjacentShuffledEntry(at, true, false);
      ASSERT_TRUE(at.valid());
      heard.push_back(at.song()->id());
    }
  }
  makePlayer();
  _player->playEntry(playlist, _array->entryAt(0));

  std::vector<float> const expected = joined(heard);
  ASSERT_TRUE(Base::MainQueue::runUntil(
      [&] {
        return _worker->samples().size() >= expected.size() + 44100 * 2 ||
               !_player->playedSong().lastValue().valid();
      },
      kEventually));
  if (!mode.stopsAfter) _player->playPause();
  Base::MainQueue::runUntil([] { return false; }, std::chrono::milliseconds(300));

  std::vector<std::string> published;
  for (auto const& id : _playedOrder) {
    if (published.empty() || published.back() != id) published.push_back(id);
  }
  std::vector<std::string> expectedOrder;
  for (auto const& id : heard) {
    if (expectedOrder.empty() || expectedOrder.back() != "e" + id) expectedOrder.push_back("e" + id);
  }
  if (mode.stopsAfter) {
    expectedOrder.push_back("");
    EXPECT_FALSE(_player->playing().lastValue());
    EXPECT_EQ("00:00", _player->elapsed().lastValue());
  }
  if (!mode.stopsAfter) published.resize(std::min(published.size(), expectedOrder.size()));
  EXPECT_EQ(expectedOrder, published);

  // Heard whole, one song right after the other: what the controller
  // handed over is the songs' sound back to back, and no pull came up short
  // where one song ends and the next begins (a gapless switch fills the
  // pull from the next song). How often the pulls found the decoder behind
  // is the scheduler's business, not checked.
  HandedOver const handed = handedOver(*_worker);
  ASSERT_GE(handed.samples.size(), expected.size());
  EXPECT_LE(TestMedia::maxDifference(expected, handed.samples, 0), 1e-6f);
  size_t songEnd = 0;
  for (size_t i = 0; i < heard.size(); ++i) {
    songEnd += TestMedia::referenceDecode(*_clips.at(heard[i])).size();
    if (mode.stopsAfter && i + 1 == heard.size()) break;  // the list's end
    EXPECT_EQ(std::count(handed.shortPullEnds.begin(), handed.shortPullEnds.end(), songEnd), 0)
        << "a pull came up short at the end of song " << i;
  }
  if (mode.stopsAfter) {
    EXPECT_EQ(handed.samples.size(), expected.size());
  }
  // One stream request per song heard (the song after the last may have
  // been prepared already when the test paused).
  size_t const requests = _session->requests().size();
  EXPECT_GE(requests, heard.size());
  EXPECT_LE(requests, heard.size() + (mode.stopsAfter ? 0 : 1));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PlayerModesTest,
    ::testing::Values(ModeCase{"RepeatOff", 0, false, {"a", "b", "c"}, true},
                      ModeCase{"RepeatAll", 1, false, {"a", "b", "c", "a"}, false},
                      ModeCase{"RepeatOne", -1, false, {"a", "a", "a"}, false},
                      ModeCase{"Shuffle", 0, true, {}, true}),
    [](::testing::TestParamInfo<ModeCase> const& info) { return std::string(info.param.name); });

// What the user does right after choosing a song: 'p' play/pause, 'w' a
// tenth of a second, 's' until the song is heard. The stream request
// answers after `answerDelay`.
struct PauseCase {
  char const* name;
  int answerDelayMillis;
  char const* steps;
  bool heard;  // whether the song plays afterwards
};

void PrintTo(PauseCase const& pause, std::ostream* out) { *out << pause.name; }

class PauseRightAfterStartTest : public PlayerPlaybackTest,
                                 public ::testing::WithParamInterface<PauseCase> {};

TEST_P(PauseRightAfterStartTest, TheSoundFollowsThePlayingState) {
  PauseCase const& pause = GetParam();
  _session->setAnswerDelay(std::chrono::milliseconds(pause.answerDelayMillis));
  SongEntry entry;
  boost::shared_ptr<IPlaylist> const playlist = oneSongPlaylist(TestMedia::sineThird(0), &entry);
  makePlayer();

  _player->playEntry(playlist, entry);
  for (char const* step = pause.steps; *step; ++step) {
    if (*step == 'p') _player->playPause();
    if (*step == 'w') Base::MainQueue::runUntil([] { return false; }, std::chrono::milliseconds(100));
    if (*step == 's') {
      ASSERT_TRUE(Base::MainQueue::runUntil([&] { return _worker->soundCycles() > 0; }, kEventually));
    }
  }
  // The stream has answered and every request has run.
  ASSERT_TRUE(Base::MainQueue::runUntil([&] { return !_session->requests().empty(); }, kEventually));
  Base::MainQueue::runUntil([] { return false; }, std::chrono::milliseconds(400));

  size_t const before = _worker->soundCycles();
  std::string const elapsedBefore = _player->elapsed().lastValue();
  if (pause.heard) {
    // A loaded machine may take a while to start the sound.
    EXPECT_TRUE(Base::MainQueue::runUntil([&] { return _worker->soundCycles() > before; },
                                          kEventually));
    EXPECT_TRUE(_player->playing().lastValue());
    EXPECT_TRUE(_worker->isPlaying());
    return;
  }
  Base::MainQueue::runUntil([] { return false; }, std::chrono::milliseconds(1200));
  EXPECT_FALSE(_player->playing().lastValue());
  EXPECT_FALSE(_worker->isPlaying());
  EXPECT_EQ(before, _worker->soundCycles()) << "sound while reported paused";
  EXPECT_EQ(elapsedBefore, _player->elapsed().lastValue()) << "the position stands still";

  // The song waits where it was and plays on from there.
  _player->playPause();
  EXPECT_TRUE(_player->playing().lastValue());
  EXPECT_TRUE(Base::MainQueue::runUntil([&] { return _worker->soundCycles() > before; },
                                        kEventually));
  EXPECT_EQ(1, _session->requestsFor("a")) << "resumed, not requested again";
}

INSTANTIATE_TEST_SUITE_P(
    Steps, PauseRightAfterStartTest,
    ::testing::Values(PauseCase{"PauseAtOnce", 0, "p", false},
                      PauseCase{"PauseWhileTheStreamIsAskedFor", 600, "wp", false},
                      PauseCase{"PauseAndPlayAgainBeforeTheAnswer", 600, "pp", true},
                      PauseCase{"PausePlayPauseAtOnce", 0, "ppp", false},
                      PauseCase{"PausePlayPauseOnceHeard", 0, "sppp", false}),
    [](::testing::TestParamInfo<PauseCase> const& info) { return std::string(info.param.name); });

// What announces a song follows what is heard: a song whose stream cannot
// be had waits, fails and is skipped without ever counting as heard.
TEST_F(PlayerPlaybackTest, OnlySongsThatAreHeardCountAsHeard) {
  makePlayer();
  boost::shared_ptr<IPlaylist> const playlist = sineThirdsPlaylist();
  std::map<std::string, std::string> bytes;
  for (int i = 0; i < 3; ++i) bytes[std::string(1, static_cast<char>('a' + i))] = TestMedia::sineThird(i).bytes;
  _session->setDataSource([bytes](std::string const& id) -> boost::shared_ptr<IPlaybackData> {
    if (id == "b") return boost::shared_ptr<IPlaybackData>();
    return MemoryPlaybackData::complete(bytes.at(id));
  });
  std::vector<std::string> heard;
  std::vector<bool> waiting;
  auto const heardToken = _player->soundingSong().connect(
      [&](SongEntry entry) { heard.push_back(entry.entryId()); }, Base::defaultExecutor());
  auto const waitingToken = _player->waitingForData().connect(
      [&](bool on) { waiting.push_back(on); }, Base::defaultExecutor());

  _player->playEntry(playlist, _array->entryAt(0));
  EXPECT_TRUE(_player->waitingForData().lastValue()) << "chosen, not heard yet";
  EXPECT_FALSE(_player->soundingSong().lastValue().valid());
  ASSERT_TRUE(Base::MainQueue::runUntil(
      [&] {
        return std::count(_playedOrder.begin(), _playedOrder.end(), "ec") == 1 &&
               !_player->playedSong().lastValue().valid();
      },
      kEventually))
      << "a, b, c, then the stop";
  // The stop's announcements have arrived (none heard, none waited for
  // after c), and so has everything queued with them.
  ASSERT_TRUE(Base::MainQueue::runUntil(
      [&] {
        return std::count(heard.begin(), heard.end(), "ec") == 1 && heard.back().empty() &&
               !waiting.empty() && !waiting.back() && !_player->waitingForData().lastValue() &&
               !_player->soundingSong().lastValue().valid();
      },
      kEventually))
      << heard.size() << " heard, " << waiting.size() << " waiting values";
  Base::MainQueue::runPending();
  EXPECT_EQ(heard, (std::vector<std::string>{"", "ea", "", "ec", ""}));
  EXPECT_FALSE(_player->waitingForData().lastValue());
  // Waiting for a, heard; waiting for b (which fails) and c, heard; stopped.
  EXPECT_EQ(waiting, (std::vector<bool>{false, true, false, true, false}));
}

TEST_F(PlayerPlaybackTest, NextWhilePausedWithRepeatOnePlaysTheSongAgain) {
  _app->fakePreferences().setIntegerForKey("repeat", -1);
  Clip const& clip = TestMedia::shortClip();
  SongEntry entry;
  boost::shared_ptr<IPlaylist> const playlist = oneSongPlaylist(clip, &entry);
  makePlayer();
  _player->playEntry(playlist, entry);
  // Heard through its end at least once: the finished song is kept to replay.
  size_t const cyclesPerSong = static_cast<size_t>(clip.sourceFrames / CaptureWorker::kFramesPerCycle);
  ASSERT_TRUE(Base::MainQueue::runUntil(
      [&] { return _worker->soundCycles() > 2 * cyclesPerSong + 2; }, kEventually));
  // A pause that meets the end of a round is overtaken by the replay, which
  // then reads playing again: pause once more.
  ASSERT_TRUE(Base::MainQueue::runUntil(
      [&] {
        if (_player->playing().lastValue()) _player->playPause();
        return !_worker->isPlaying();
      },
      kEventually));
  Base::MainQueue::runUntil([] { return false; }, std::chrono::milliseconds(300));
  ASSERT_FALSE(_worker->isPlaying());
  ASSERT_FALSE(_player->playing().lastValue());

  _player->next();
  // The replay starts when the stream is asked for again: a loaded machine
  // takes its time.
  Base::MainQueue::runUntil(
      [&] {
        return _player->playedSong().lastValue() == entry && _worker->isPlaying() &&
               _player->playing().lastValue();
      },
      kEventually);
  EXPECT_EQ(entry, _player->playedSong().lastValue());
  EXPECT_TRUE(_worker->isPlaying());
  EXPECT_TRUE(_player->playing().lastValue()) << "the song plays again";
}

TEST_F(PlayerPlaybackTest, RapidChoicesEndWithTheLastSongPlaying) {
  std::vector<SongEntry> entries;
  Clip const& clip = TestMedia::sineThird(0);
  for (int i = 0; i < 10; ++i) {
    std::string id = "song" + std::to_string(i);
    entries.push_back(SongEntry(_session->makeSong(id, durationOf(clip)), "e" + std::to_string(i)));
  }
  std::string const bytes = clip.bytes;
  _session->setDataSource([bytes](std::string const&) -> boost::shared_ptr<IPlaybackData> {
    return MemoryPlaybackData::complete(bytes);
  });
  // Every stream request takes a while, as over a slow network.
  _session->setAnswerDelay(std::chrono::milliseconds(1500));
  _array = boost::make_shared<FixedSongArray>(entries);
  auto playlist =
      boost::make_shared<BasicPlaylist>(boost::weak_ptr<ISession>(_session), "ten", "ten", _array);
  makePlayer();
  int const threadsBefore = threadCount();

  auto const started = std::chrono::steady_clock::now();
  for (int i = 0; i < 10; ++i) {
    _player->playEntry(playlist, entries[i]);
    Base::MainQueue::runUntil([] { return false; }, std::chrono::milliseconds(80));
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5))
      << "the main thread never waits for a request";

  ASSERT_TRUE(Base::MainQueue::runUntil(
      [&] {
        return _worker->soundCycles() > 20 && _player->ratio().lastValue() > 0.0f &&
               _player->elapsed().lastValue() != "00:00";
      },
      kEventually))
      << "no deadlock: the last song plays";
  EXPECT_EQ(entries[9], _player->playedSong().lastValue());
  EXPECT_TRUE(_player->playing().lastValue());
  EXPECT_EQ("song9", _controller->currentSong()->id());
  EXPECT_EQ("00:0", _player->remaining().lastValue().substr(0, 4)) << "of a 5-second song";

  std::vector<PlayerTestSession::Request> requests = _session->requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_LE(requests.size(), 10u);
  // A request replaced before it started is not sent at all (on a loaded
  // machine even the first may be).
  if (requests.size() > 1) {
    EXPECT_TRUE(requests.front().interrupted) << "the superseded request stopped waiting";
  }
  EXPECT_EQ("song9", requests.back().songId);
  EXPECT_FALSE(requests.back().interrupted);
  for (size_t i = 0; i + 1 < requests.size(); ++i) {
    EXPECT_TRUE(requests[i].interrupted) << requests[i].songId << " was waited for in full";
  }
  EXPECT_EQ(1, _session->mostAtOnce()) << "one play request at a time";
  EXPECT_LT(threadCount() - threadsBefore, 16) << "threads stay bounded";
}

TEST_F(PlayerPlaybackTest, LibraryAndCatalogueSongsPlayFromTheServerWithReportsAndTimes) {
  Standin::Server server;
  Clip const& clip = TestMedia::sineThird(0);
  // A library id has a '-', a catalogue id has none.
  server.serveBytes("/stream/lib-0001", clip.bytes, "audio/mpeg");
  server.serveBytes("/stream/Tcatalogue1", clip.bytes, "audio/mpeg");
  std::string const base = server.baseUrl();
  _session->setDataSource([base](std::string const& id) -> boost::shared_ptr<IPlaybackData> {
    return boost::make_shared<ServedPlaybackData>(base + "/stream/" + id);
  });
  std::vector<SongEntry> entries{
      SongEntry(_session->makeSong("lib-0001", durationOf(clip)), "lib-0001"),
      SongEntry(_session->makeSong("Tcatalogue1", durationOf(clip)), "Tcatalogue1")};
  _array = boost::make_shared<FixedSongArray>(entries);
  auto playlist =
      boost::make_shared<BasicPlaylist>(boost::weak_ptr<ISession>(_session), "two", "two", _array);
  makePlayer();

  // Deliveries already queued run even after the connection is dropped:
  // what they write outlives the test body.
  struct Heard {
    std::vector<std::chrono::steady_clock::time_point> reportTimes;
    std::set<std::string> elapsedTexts, remainingTexts;
  };
  auto heard = boost::make_shared<Heard>();
  auto elapsedToken = _player->elapsed().connect(
      [heard](std::string text) {
        heard->reportTimes.push_back(std::chrono::steady_clock::now());
        heard->elapsedTexts.insert(text);
      },
      Base::defaultExecutor());
  auto remainingToken = _player->remaining().connect(
      [heard](std::string text) { heard->remainingTexts.insert(text); }, Base::defaultExecutor());
  std::vector<std::chrono::steady_clock::time_point>& reportTimes = heard->reportTimes;
  std::set<std::string>& elapsedTexts = heard->elapsedTexts;
  std::set<std::string>& remainingTexts = heard->remainingTexts;

  _player->playEntry(playlist, entries[0]);
  ASSERT_TRUE(Base::MainQueue::runUntil(
      [&] { return _player->playedSong().lastValue() == entries[1]; }, kEventually))
      << "the library song plays to its end, then the catalogue song";
  ASSERT_TRUE(Base::MainQueue::runUntil(
      [&] { return !_player->playedSong().lastValue().valid(); }, kEventually));

  EXPECT_EQ(1u, server.requestsTo("/stream/lib-0001").size());
  EXPECT_EQ(1u, server.requestsTo("/stream/Tcatalogue1").size());
  for (char const* text : {"00:00", "00:01", "00:02", "00:03", "00:04"}) {
    EXPECT_TRUE(elapsedTexts.count(text)) << text;
  }
  for (char const* text : {"00:05", "00:04", "00:03", "00:02", "00:01"}) {
    EXPECT_TRUE(remainingTexts.count(text)) << text;
  }
  // About every 250 ms while a song plays: the median gap between reports.
  std::vector<long> gaps;
  for (size_t i = 1; i < reportTimes.size(); ++i) {
    gaps.push_back(static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         reportTimes[i] - reportTimes[i - 1])
                                         .count()));
  }
  ASSERT_GE(gaps.size(), 20u);
  std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
  long const median = gaps[gaps.size() / 2];
  EXPECT_GE(median, 150);
  EXPECT_LE(median, 1000);
}

}  // namespace
}  // namespace Tulk

#include "core/playback/player.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <thread>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "core/base/default_executor.h"
#include "core/base/global_locale.h"
#include "core/base/main_queue.h"
#include "core/contracts/message_codes.h"
#include "core/model/basic_playlist.h"
#include "core/model/grouped_playlist.h"
#include "core/model/sorted_song_array.h"
#include "core/model/union_playlist.h"
#include "core/model/union_song_array.h"
#include "core/playback/capture_worker.h"
#include "core/contracts/downloads.h"
#include "core/playback/playback_controller.h"
#include "tests/playback/fixed_song_array.h"
#include "tests/playback/memory_playback_data.h"
#include "tests/playback/player_test_session.h"
#include "tests/playback/probe_player.h"
#include "tests/playback/stream_test_song.h"
#include "tests/playback/test_media.h"
#include "tests/support/download_test_util.h"
#include "tests/support/fake_app.h"

namespace Tulk {
namespace {

const std::chrono::seconds kEventually(60);

// Streams that never deliver a byte, or none for the songs named. Play
// requests may still run after a test has ended, so this outlives it.
class Streams {
 public:
  boost::shared_ptr<IPlaybackData> dataFor(std::string const& id) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_closed || _noDataFor.count(id)) return boost::shared_ptr<IPlaybackData>();
    if (!_complete.empty()) return MemoryPlaybackData::complete(_complete);
    auto data = boost::make_shared<MemoryPlaybackData>(std::string(4096, '\0'), 0);
    _handedOut.push_back(data);
    return data;
  }
  void setNoDataFor(std::set<std::string> const& ids) {
    std::lock_guard<std::mutex> lock(_mutex);
    _noDataFor = ids;
  }
  // Every stream holds these bytes, all arrived.
  void setComplete(std::string const& bytes) {
    std::lock_guard<std::mutex> lock(_mutex);
    _complete = bytes;
  }
  // An item keeps itself alive in its data's wait until the data ends.
  void close() {
    std::lock_guard<std::mutex> lock(_mutex);
    _closed = true;
    for (auto const& data : _handedOut) data->finishEarly();
  }

 private:
  std::mutex _mutex;
  bool _closed = false;
  std::set<std::string> _noDataFor;
  std::string _complete;
  std::vector<boost::shared_ptr<MemoryPlaybackData>> _handedOut;
};

// The player's logic over songs whose stream never delivers a byte: they
// stay current and never end, so only the player moves between them.
class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Base::initGlobalLocale();
    _app = FakeApp::install();
    preferences().setBoolForKey("PressingBackRewindsSong", true);
    _worker.reset(new CaptureWorker(CaptureWorker::kAsFastAsPossible));
    _controller = PlaybackController::create(_worker);
    _session = PlayerTestSession::create(_app);
    boost::shared_ptr<Streams> streams = _streams;
    _session->setDataSource([streams](std::string const& id) { return streams->dataFor(id); });
  }

  void TearDown() override {
    // Let the player's last requests run before the process may end.
    Base::MainQueue::runUntil([] { return false; }, std::chrono::milliseconds(200));
    _controller->shutdown();
    // The controller and its delegate hold each other.
    _controller->setDelegate(boost::shared_ptr<PlaybackControllerDelegate>());
    _streams->close();
    Base::MainQueue::runPending();
    IApp::setInstance(boost::shared_ptr<IApp>());
  }

  void setNoDataFor(std::set<std::string> const& ids) { _streams->setNoDataFor(ids); }

  // How many times the application object got this call.
  int told(std::string const& call) {
    std::vector<std::string> const calls = _app->calls();
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
  }

  FakePreferences& preferences() { return _app->fakePreferences(); }

  void makePlayer() { _player = ProbePlayer::create(_controller); }

  // A playlist of count songs, entries "e0", "e1", ...
  boost::shared_ptr<IPlaylist> makePlaylist(int count, std::string const& id = "list") {
    std::vector<SongEntry> entries;
    for (int i = 0; i < count; ++i) {
      std::string n = std::to_string(i);
      entries.push_back(SongEntry(_session->makeSong("song" + n, 200000), "e" + n));
    }
    _array = boost::make_shared<FixedSongArray>(entries);
    return boost::make_shared<BasicPlaylist>(boost::weak_ptr<ISession>(_session), id, id, _array);
  }

  // Stops the controller's own reports so that those the test makes stand.
  void detachReports() { _controller->setDelegate(boost::shared_ptr<PlaybackControllerDelegate>()); }

  void settle(int millis = 100) {
    Base::MainQueue::runUntil([] { return false; }, std::chrono::milliseconds(millis));
  }

  std::string played() { return _player->playedSong().lastValue().entryId(); }

  void expectStopped() {
    EXPECT_FALSE(_player->playedSong().lastValue().valid());
    EXPECT_FALSE(_player->playing().lastValue());
    // The times are cleared by the stop; a start that was already under way
    // on the player's executor may publish its song's length just after it,
    // which the player clears again once the controller has let the song go.
    auto timesCleared = [&] {
      return _player->elapsed().lastValue() == "00:00" &&
             _player->remaining().lastValue() == "00:00" && _player->ratio().lastValue() == 0.0f;
    };
    EXPECT_TRUE(eventually(timesCleared, std::chrono::seconds(10)))
        << _player->elapsed().lastValue() << " / " << _player->remaining().lastValue();
    // And they stay so.
    settle(50);
    EXPECT_TRUE(eventually([&] {
      return _player->elapsed().lastValue() == "00:00" &&
             _player->remaining().lastValue() == "00:00" && _player->ratio().lastValue() == 0.0f;
    }, std::chrono::seconds(10)));
  }

  boost::shared_ptr<FakeApp> _app;
  boost::shared_ptr<CaptureWorker> _worker;
  boost::shared_ptr<PlaybackController> _controller;
  boost::shared_ptr<PlayerTestSession> _session;
  boost::shared_ptr<FixedSongArray> _array;
  boost::shared_ptr<ProbePlayer> _player;
  boost::shared_ptr<Streams> _streams = boost::make_shared<Streams>();
};

TEST_F(PlayerTest, StartsStoppedWithBothTimesAtZero) {
  makePlayer();
  EXPECT_FALSE(_player->playing().lastValue());
  EXPECT_EQ(0.0f, _player->ratio().lastValue());
  EXPECT_EQ("00:00", _player->elapsed().lastValue());
  EXPECT_EQ("00:00", _player->remaining().lastValue());
  EXPECT_FALSE(_player->playedSong().lastValue().valid());
  EXPECT_FALSE(_player->playbackFailed().lastValue());
}

TEST(PlayerTimeTextTest, WholeMinutesAndSecondsWithoutHours) {
  struct Case {
    float seconds;
    char const* text;
  } const cases[] = {
      {0.0f, "00:00"},     {59.99f, "00:59"},   {75.9f, "01:15"},
      {3599.99f, "59:59"}, {4000.0f, "66:40"},  {6000.0f, "100:00"},
      {-3.0f, "00:00"},    {std::numeric_limits<float>::quiet_NaN(), "00:00"},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(c.text, PlayerBase::timeText(c.seconds)) << c.seconds;
  }
}

TEST_F(PlayerTest, ListeningTimeIsCappedByTheClockAndIgnoresBackwardMoves) {
  makePlayer();
  _player->elapsedChanged(10.0f);
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  _player->elapsedChanged(70.0f);  // a seek forward
  _player->elapsedChanged(30.0f);  // and back
  _player->elapsedChanged(30.0f);  // paused
  std::vector<float> listened = _player->listened();
  ASSERT_EQ(2u, listened.size()) << "from 0 to 10, and from 10 to 70";
  EXPECT_GE(listened[1], 0.24f);
  EXPECT_LT(listened[1], 30.0f) << "the clock, not the jump of 60 s";
  EXPECT_EQ("00:30", _player->elapsed().lastValue());
}

TEST_F(PlayerTest, SeekClampsAndDoesNothingBeforeAnyReport) {
  makePlayer();
  auto playlist = makePlaylist(1);
  _player->playEntry(playlist, _array->entryAt(0));
  detachReports();
  settle();
  _player->elapsedChanged(0.0f);
  _player->remainingChanged(0.0f);
  _player->clearCalls();
  _player->seek(0.5f);
  EXPECT_TRUE(_player->calls().empty()) << "nothing reported yet";
  EXPECT_EQ(0.0f, _player->ratio().lastValue());

  _player->elapsedChanged(1.0f);
  _player->remainingChanged(199.0f);
  struct Case {
    float asked;
    char const* sent;
  } const cases[] = {{0.5f, "seek 0.500000"},
                     {1.7f, "seek 1.000000"},
                     {-0.2f, "seek 0.000000"},
                     {std::numeric_limits<float>::quiet_NaN(), "seek 0.000000"}};
  for (Case const& c : cases) {
    _player->clearCalls();
    _player->seek(c.asked);
    EXPECT_EQ(std::vector<std::string>{c.sent}, _player->calls()) << c.asked;
  }
}

TEST_F(PlayerTest, ModesComeFromThePreferencesAndAreStoredWhenChanged) {
  struct Case {
    char const* name;
    bool storeRepeat;
    long storedRepeat;
    long storedShuffle;
    int repeat;
    bool shuffle;
  } const cases[] = {
      {"nothing stored", false, 0, 0, 0, false},
      {"repeat one", true, -1, 0, -1, false},
      {"repeat all and shuffle", true, 1, 1, 1, true},
      {"unknown repeat kept as stored", true, 2, 0, 2, false},
      {"low 32 bits", true, 0x100000001L, 0, 1, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    _app = FakeApp::install();
    if (c.storeRepeat) preferences().setIntegerForKey("repeat", c.storedRepeat);
    preferences().setIntegerForKey("shuffle", c.storedShuffle);
    makePlayer();
    EXPECT_EQ(c.repeat, static_cast<int>(_player->repeat().value()));
    EXPECT_EQ(c.shuffle, _player->shuffle().value());
  }
  _player->setShuffle(false);
  _player->setRepeat(IPlayer::RepeatOne);
  Base::MainQueue::runPending();
  EXPECT_EQ(0, preferences().integerForKey("shuffle"));
  EXPECT_EQ(-1, preferences().integerForKey("repeat"));
  _player->setShuffle(true);
  Base::MainQueue::runPending();
  EXPECT_EQ(1, preferences().integerForKey("shuffle"));
}

// next and previous in list order, under each repeat mode. Results: the
// entry index that plays afterwards, kStopped, or kRewound (same entry,
// moved to 0).
const int kStopped = -1;
const int kRewound = -2;

TEST_F(PlayerTest, NextAndPreviousInListOrder) {
  enum Op { kNext, kPrevious };
  struct Case {
    char const* name;
    int repeat;
    int from;
    Op op;
    float elapsed;
    bool rewinds;
    int result;
  } const cases[] = {
      {"next in the middle", 0, 1, kNext, 0, true, 2},
      {"next on the last, repeat off", 0, 2, kNext, 0, true, kStopped},
      {"next on the last, unknown repeat acts as off", 2, 2, kNext, 0, true, kStopped},
      {"next on the last, repeat all", 1, 2, kNext, 0, true, 0},
      {"next, repeat one, nothing finished to replay", -1, 1, kNext, 0, true, kStopped},
      {"previous on the first, repeat off", 0, 0, kPrevious, 0, true, 0},
      {"previous on the first, repeat all", 1, 0, kPrevious, 0, true, 2},
      {"previous after 2.5 s rewinds", 0, 1, kPrevious, 2.5f, true, kRewound},
      {"previous at exactly 2 s moves back", 0, 1, kPrevious, 2.0f, true, 0},
      {"previous without the preference moves back", 0, 1, kPrevious, 30.0f, false, 0},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    _app = FakeApp::install();
    preferences().setIntegerForKey("repeat", c.repeat);
    preferences().setBoolForKey("PressingBackRewindsSong", c.rewinds);
    makePlayer();
    auto playlist = makePlaylist(3);
    _player->playEntry(playlist, _array->entryAt(c.from));
    detachReports();
    settle(20);
    _player->elapsedChanged(c.elapsed);
    _player->remainingChanged(200.0f - c.elapsed);
    _player->clearCalls();
    if (c.op == kNext) {
      _player->next();
    } else {
      _player->previous();
    }
    if (c.result == kStopped) {
      expectStopped();
    } else if (c.result == kRewound) {
      EXPECT_EQ("e" + std::to_string(c.from), played());
      EXPECT_EQ(std::vector<std::string>{"seek 0.000000"}, _player->calls());
    } else {
      EXPECT_EQ("e" + std::to_string(c.result), played());
      EXPECT_TRUE(_player->playing().lastValue());
      EXPECT_EQ(playlist, _player->playedPlaylist());
    }
  }
}

TEST_F(PlayerTest, NextTellsTheListHowManyEntriesFollow) {
  makePlayer();
  auto playlist = makePlaylist(4);
  _player->playEntry(playlist, _array->entryAt(0));
  _player->next();
  EXPECT_EQ(std::vector<std::uint64_t>{3}, _array->remainingNotices());
}

TEST_F(PlayerTest, PlayingTheSameEntryAgain) {
  makePlayer();
  auto playlist = makePlaylist(2);
  auto other = boost::make_shared<BasicPlaylist>(boost::weak_ptr<ISession>(_session), "other",
                                                 "other", _array);
  _player->playEntry(playlist, _array->entryAt(0));
  detachReports();
  settle();
  _player->elapsedChanged(40.0f);
  _player->remainingChanged(160.0f);

  // Paused, then chosen again in the same playlist: back to 0, still paused.
  _player->playPause();
  EXPECT_FALSE(_player->playing().lastValue());
  _player->clearCalls();
  _player->playEntry(playlist, _array->entryAt(0));
  EXPECT_EQ(std::vector<std::string>{"seek 0.000000"}, _player->calls());
  EXPECT_FALSE(_player->playing().lastValue());

  // From another playlist: only the played playlist changes.
  _player->clearCalls();
  _player->playEntry(other, _array->entryAt(0));
  EXPECT_TRUE(_player->calls().empty());
  EXPECT_EQ(other, _player->playedPlaylist());
  settle();
  EXPECT_EQ(1, _session->requestsFor("song0")) << "no new stream request";
}

TEST_F(PlayerTest, PlayPauseTogglesAndDoesNothingWhenStopped) {
  makePlayer();
  _player->playPause();
  EXPECT_FALSE(_player->playing().lastValue()) << "nothing to resume";
  auto playlist = makePlaylist(1);
  _player->playEntry(playlist, _array->entryAt(0));
  ASSERT_TRUE(eventually([&] { return static_cast<bool>(_controller->currentSong()); }));
  detachReports();
  _player->playPause();
  EXPECT_FALSE(_player->playing().lastValue());
  EXPECT_FALSE(_worker->isPlaying());
  _player->playPause();
  EXPECT_TRUE(_player->playing().lastValue());
  EXPECT_TRUE(eventually([&] { return _worker->isPlaying(); }));
  EXPECT_EQ(1, _session->requestsFor("song0")) << "resumed, not requested again";
  _player->next();
  expectStopped();
  settle();
  _player->playPause();
  EXPECT_FALSE(_player->playing().lastValue());
}

TEST_F(PlayerTest, AnEntryOutsideTheListPlaysAndNextThenStops) {
  makePlayer();
  auto playlist = makePlaylist(3);
  SongEntry stray(_session->makeSong("stray", 1000), "stray");
  _player->playEntry(playlist, stray);
  detachReports();
  EXPECT_EQ("stray", played());
  EXPECT_TRUE(_player->playing().lastValue());
  _player->next();
  expectStopped();
}

TEST_F(PlayerTest, PlayInSelectedPlaylistPlaysAsAPartOfTheCurrentPlaylist) {
  makePlayer();
  auto playlist = makePlaylist(3);
  auto other = boost::make_shared<BasicPlaylist>(boost::weak_ptr<ISession>(_session), "other",
                                                 "other", boost::make_shared<FixedSongArray>(
                                                                std::vector<SongEntry>()));
  _app->currentPlaylistSignal().signal(playlist);
  _player->playInSelectedPlaylist(_array->entryAt(1));
  detachReports();
  EXPECT_EQ("e1", played());
  EXPECT_TRUE(_player->playing().lastValue());
  EXPECT_EQ(playlist, _player->playedPlaylist());
  // The playlist is the one current at the call: next moves in it after
  // the window has gone on to another.
  _app->currentPlaylistSignal().signal(other);
  _player->next();
  EXPECT_EQ("e2", played());
  EXPECT_EQ(playlist, _player->playedPlaylist());

  // Without a current playlist the entry plays on its own, and next stops.
  _app->currentPlaylistSignal().signal(boost::shared_ptr<IPlaylist>());
  _player->playInSelectedPlaylist(_array->entryAt(0));
  EXPECT_EQ("e0", played());
  EXPECT_FALSE(_player->playedPlaylist());
  _player->next();
  expectStopped();
}

// A search typed while a song plays may hide it: next, previous and the
// song's end go on from where it stands in the list, among the songs shown.
TEST_F(PlayerTest, NextAndPreviousGoOnFromAPlayedEntryTheSearchHides) {
  enum Op { kNext, kPrevious, kEnd };
  // Songs titled "A" to "E" (entries "eA" ...), the list sorted by title.
  // Results: the entry that plays afterwards, '-' stopped, '=' the hidden
  // entry plays on.
  struct Case {
    char const* name;
    char const* shown;
    char played;
    Op op;
    int repeat;
    char result;
  } const cases[] = {
      {"next in the middle", "ABDE", 'C', kNext, 0, 'D'},
      {"previous in the middle", "ABDE", 'C', kPrevious, 0, 'B'},
      {"the end in the middle", "ABDE", 'C', kEnd, 0, 'D'},
      {"next before the first", "BCD", 'A', kNext, 0, 'B'},
      {"previous before the first, repeat off", "BCD", 'A', kPrevious, 0, '='},
      {"previous before the first, repeat all", "BCD", 'A', kPrevious, 1, 'D'},
      {"next after the last, repeat off", "BCD", 'E', kNext, 0, '-'},
      {"the end after the last, repeat off", "BCD", 'E', kEnd, 0, '-'},
      {"next after the last, repeat all", "BCD", 'E', kNext, 1, 'B'},
      {"previous after the last", "BCD", 'E', kPrevious, 0, 'D'},
      {"nothing shown, repeat all", "", 'C', kNext, 1, '-'},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    _app = FakeApp::install();
    preferences().setIntegerForKey("repeat", c.repeat);
    preferences().setBoolForKey("PressingBackRewindsSong", false);
    makePlayer();
    boost::shared_ptr<SortedSongArray> list(new SortedSongArray());
    list->setSortDescriptors(SortDescriptors{{"title", true}});
    std::vector<SongEntry> entries;
    // Raw order unlike title order.
    for (char title : std::string("DBECA")) {
      auto song = _session->makeSong(std::string("song") + title, 200000);
      song->setString("title", std::string(1, title));
      entries.push_back(SongEntry(song, std::string("e") + title));
    }
    list->addEntries(entries);
    auto playlist =
        boost::make_shared<BasicPlaylist>(boost::weak_ptr<ISession>(_session), "s", "s", list);
    SongEntry hidden;
    for (SongEntry const& e : entries)
      if (e.entryId() == std::string("e") + c.played) hidden = e;
    _player->playEntry(playlist, hidden);
    detachReports();
    _player->elapsedChanged(1.0f);
    _player->remainingChanged(199.0f);
    std::string const shown = c.shown;
    list->setFilterPredicate(SongPredicate(SongPredicate::Test([shown](ISong const& song) {
                                             return shown.find(song.stringForKey("title")) !=
                                                    std::string::npos;
                                           }),
                                           std::string("titles ") + shown));
    ASSERT_EQ(-1, list->indexOf(hidden)) << "the search hides the played entry";

    if (c.op == kNext) {
      _player->next();
    } else if (c.op == kPrevious) {
      _player->previous();
    } else {
      _player->itemFinished(hidden.song());
    }
    if (c.result == '-') {
      expectStopped();
    } else {
      char const expected = c.result == '=' ? c.played : c.result;
      EXPECT_EQ(std::string("e") + expected, played());
      EXPECT_TRUE(_player->playing().lastValue());
      EXPECT_EQ(playlist, _player->playedPlaylist());
    }
  }
}

// A song played from an artist's songs goes on to the artist's next song
// at its end, whatever is searched in the library meanwhile (which shows
// the same songs through another list).
TEST_F(PlayerTest, AnArtistsSongGoesOnToTheNextWhileTheLibraryIsSearched) {
  makePlayer();
  boost::shared_ptr<SortedSongArray> const songs(new SortedSongArray());
  std::vector<SongEntry> entries;
  for (char title : std::string("DBAC")) {
    auto song = _session->makeSong(std::string("song") + title, 200000);
    song->setString("title", std::string(1, title));
    song->setString("artist", title == 'D' ? "Yes" : "Abba");
    entries.push_back(SongEntry(song, std::string("e") + title));
  }
  songs->addEntries(entries);
  auto const library = boost::make_shared<UnionPlaylist>("all", "My Library");
  library->setPlaylists({boost::make_shared<BasicPlaylist>(boost::weak_ptr<ISession>(_session),
                                                           "Library", "all", songs)});
  auto const merged = boost::dynamic_pointer_cast<UnionSongArray>(library->songArray());
  boost::shared_ptr<GroupedPlaylist> const artists = GroupedPlaylist::artists(merged);
  ASSERT_TRUE(Base::MainQueue::runUntil(
      [&] { return merged->pendingRecomputes() == 0 && artists->groupings().lastValue().size() == 2; },
      kEventually));
  artists->setSelectedGrouping(artists->groupings().lastValue()[0]);  // Abba
  artists->songArray()->setSortDescriptors(SortDescriptors{{"title", true}});
  SongEntry const abbaB = entries[1];
  _player->playEntry(artists, abbaB);
  detachReports();

  library->setFilterPredicate(SongPredicate(std::string(), std::string("yes")));
  ASSERT_TRUE(Base::MainQueue::runUntil([&] { return merged->pendingRecomputes() == 0; },
                                        kEventually));
  ASSERT_EQ(1u, library->songArray()->count());
  _player->itemFinished(abbaB.song());
  EXPECT_EQ("eC", played());
  EXPECT_EQ(artists, _player->playedPlaylist());
}

TEST_F(PlayerTest, OnlyTheEndOfThePlayedSongMovesOn) {
  makePlayer();
  auto playlist = makePlaylist(3);
  _player->playEntry(playlist, _array->entryAt(0));
  _player->elapsedChanged(1.0f);  // heard
  _player->itemFinished(_array->entryAt(2).song());
  EXPECT_EQ("e0", played());
  _player->itemFinished(_array->entryAt(0).song());
  EXPECT_EQ("e1", played());
}

TEST_F(PlayerTest, SongsThatCannotStartAreSkippedButNotForever) {
  preferences().setIntegerForKey("repeat", IPlayer::RepeatAll);
  makePlayer();
  auto playlist = makePlaylist(6);
  // One song without a stream is skipped.
  setNoDataFor({"song1"});
  _player->playEntry(playlist, _array->entryAt(1));
  ASSERT_TRUE(Base::MainQueue::runUntil([&] { return played() == "e2"; }, kEventually));
  settle(300);
  EXPECT_EQ("e2", played());
  EXPECT_FALSE(_player->playbackFailed().lastValue());

  // When no song gives a stream, the player stops after a few instead of
  // running through the list for good.
  setNoDataFor({"song0", "song1", "song2", "song3", "song4", "song5"});
  int const before = static_cast<int>(_session->requests().size());
  _player->playEntry(playlist, _array->entryAt(3));
  ASSERT_TRUE(Base::MainQueue::runUntil([&] { return _player->playbackFailed().lastValue(); },
                                        kEventually));
  settle(500);
  expectStopped();
  EXPECT_EQ(before + PlayerBase::kMaxFailedStarts, static_cast<int>(_session->requests().size()));
  // The user is told why it stopped, once.
  EXPECT_EQ(1, told("showMessage " + std::to_string(kPlaybackFailedMessage)));

  // A new choice starts again and takes the message away.
  setNoDataFor({});
  _player->playEntry(playlist, _array->entryAt(0));
  EXPECT_FALSE(_player->playbackFailed().lastValue());
  EXPECT_EQ("e0", played());
  EXPECT_EQ(1, told("showMessage " + std::to_string(kPlaybackStartedMessage)));
  EXPECT_EQ(1, told("showMessage " + std::to_string(kPlaybackFailedMessage)));
}

TEST_F(PlayerTest, NextStopsWhileTheHostCannotBeReached) {
  DownloadSettings settings;
  // A broadcast address: no route for an unprivileged datagram socket, and
  // nothing leaves the machine.
  settings.reachabilityHost = "255.255.255.255";
  {
  ScopedDownloadSettings scoped(settings);
  ASSERT_TRUE(eventually([] { return !isReachable(); }));
  for (int repeat : {0, 1, -1}) {
    SCOPED_TRACE(repeat);
    preferences().setIntegerForKey("repeat", repeat);
    makePlayer();
    auto playlist = makePlaylist(3);
    _player->playEntry(playlist, _array->entryAt(0));
    detachReports();
    _player->next();
    expectStopped();
    // The end of a song, too.
    _player->playEntry(playlist, _array->entryAt(0));
    _player->elapsedChanged(1.0f);
    _player->itemFinished(_array->entryAt(0).song());
    expectStopped();
  }
  }
  EXPECT_TRUE(eventually([] { return isReachable(); }));
}

TEST_F(PlayerTest, TheNextSongIsPreparedOnceTheDownloadHasFinished) {
  // Long songs, wholly downloaded at once, heard at the pace of playback.
  _controller->shutdown();
  _worker.reset(new CaptureWorker(CaptureWorker::kRealTime));
  _controller = PlaybackController::create(_worker);
  _streams->setComplete(TestMedia::longSweep().bytes);
  makePlayer();
  auto playlist = makePlaylist(5);
  auto preparedCalls = [&] {
    std::vector<std::string> prepared;
    for (auto const& call : _player->calls()) {
      if (call.compare(0, 5, "next ") == 0) prepared.push_back(call);
    }
    return prepared;
  };
  auto const checkTime = std::chrono::seconds(PlayerBase::kNextSongCheckSeconds * 4);

  // Two quick choices: one pending check, for the entry played by then.
  _player->playEntry(playlist, _array->entryAt(0));
  _player->playEntry(playlist, _array->entryAt(2));
  ASSERT_TRUE(Base::MainQueue::runUntil([&] { return !preparedCalls().empty(); }, checkTime));
  settle(500);
  EXPECT_EQ(std::vector<std::string>{"next song3"}, preparedCalls());

  // Shuffle switched on: the next check chooses anew, although the entry
  // chosen before is still in the list and not the played one.
  _array->reshuffleWithSeed(_array->entryAt(0), 11);
  _player->setShuffle(true);
  Base::MainQueue::runPending();
  _player->clearCalls();
  _player->playEntry(playlist, _array->entryAt(4));
  SongEntry const shuffled = _array->adjacentShuffledEntry(_array->entryAt(4), true, false);
  ASSERT_TRUE(Base::MainQueue::runUntil([&] { return !preparedCalls().empty(); }, checkTime));
  if (shuffled.valid()) {
    EXPECT_EQ(std::vector<std::string>{"next " + shuffled.song()->id()}, preparedCalls());
  }

  // Shuffle off again: list order from the played entry (one whose
  // follower is not already the prepared song, which is not prepared twice).
  int from = 0;
  while (_array->entryAt(from + 1) == shuffled) ++from;
  _player->setShuffle(false);
  Base::MainQueue::runPending();
  _player->clearCalls();
  _player->playEntry(playlist, _array->entryAt(from));
  ASSERT_TRUE(Base::MainQueue::runUntil([&] { return !preparedCalls().empty(); }, checkTime));
  EXPECT_EQ(std::vector<std::string>{"next song" + std::to_string(from + 1)}, preparedCalls());
}

TEST_F(PlayerTest, CyclingRatingsSavesEachChangeOnce) {
  makePlayer();
  auto playlist = makePlaylist(2);
  auto firedCount = boost::make_shared<int>(0);
  int& fired = *firedCount;
  auto token =
      _player->ratingChanged().connect([firedCount] { ++*firedCount; }, Base::defaultExecutor());

  _player->cyclePlayedSongRating();  // stopped
  Base::MainQueue::runPending();
  EXPECT_TRUE(_session->edits().empty());

  _player->playEntry(playlist, _array->entryAt(0));
  for (int i = 0; i < 4; ++i) _player->cyclePlayedSongRating();
  Base::MainQueue::runPending();
  std::vector<unsigned long long> sent;
  for (auto const& edit : _session->edits()) {
    ASSERT_EQ(std::vector<std::string>{"song0"}, edit.songIds);
    sent.push_back(edit.numbers.at("rating"));
  }
  EXPECT_EQ((std::vector<unsigned long long>{5, 1, 0, 5}), sent);
  EXPECT_EQ(4, fired);
  EXPECT_EQ(5u, _array->entryAt(0).song()->rating());

  // Another song: saved, and the lists that select by rating hear of it;
  // the played song's rating stays.
  _player->cycleRating(_array->entryAt(1).song());
  Base::MainQueue::runPending();
  EXPECT_EQ(5u, _session->edits().size());
  EXPECT_EQ(5u, _array->entryAt(1).song()->rating());
  EXPECT_EQ(5, fired);

  // A rating outside the allowed ones stays and is not sent.
  _array->entryAt(0).song()->setRating(3);
  _player->cyclePlayedSongRating();
  Base::MainQueue::runPending();
  EXPECT_EQ(3u, _array->entryAt(0).song()->rating());
  EXPECT_EQ(5u, _session->edits().size());
  EXPECT_EQ(6, fired);

  // A song without a session changes nothing.
  auto loose = boost::make_shared<StreamTestSong>("loose", 1000, boost::shared_ptr<IPlaybackData>());
  _player->cycleRating(loose);
  EXPECT_EQ(0u, loose->rating());
}

// A rating given from outside (a global shortcut) is stored, saved and
// announced as the player's own changes are.
TEST_F(PlayerTest, ARatingGivenToThePlayedSongIsSavedAndAnnounced) {
  makePlayer();
  auto playlist = makePlaylist(2);
  auto firedCount = boost::make_shared<int>(0);
  auto token =
      _player->ratingChanged().connect([firedCount] { ++*firedCount; }, Base::defaultExecutor());

  _player->ratePlayedSong(5);  // stopped: nothing to rate
  Base::MainQueue::runPending();
  EXPECT_TRUE(_session->edits().empty());
  EXPECT_EQ(0, *firedCount);

  _player->playEntry(playlist, _array->entryAt(0));
  _player->ratePlayedSong(1);
  Base::MainQueue::runPending();
  EXPECT_EQ(1u, _array->entryAt(0).song()->rating());
  ASSERT_EQ(1u, _session->edits().size());
  EXPECT_EQ(1u, _session->edits()[0].numbers.at("rating"));
  EXPECT_EQ(1, *firedCount);

  _player->ratePlayedSong(1);  // unchanged: neither sent nor announced
  Base::MainQueue::runPending();
  EXPECT_EQ(1u, _session->edits().size());
  EXPECT_EQ(1, *firedCount);
}

}  // namespace
}  // namespace Tulk

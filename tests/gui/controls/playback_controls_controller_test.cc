/*
 * Checks which calls PlaybackControlsController makes on the player, what it shows on the view and
 * what it writes to the settings, all against recording doubles. A test presses a control or
 * publishes a player report, lets the queued deliveries run with settle(), and compares what was
 * recorded. Player reports reach the view through the main queue and show only after settle(),
 * while calls such as seeks and volume output are checked straight away. The 25-second scroll rule
 * runs on a clock the tests move; the one-second volume delay is waited out in real time.
 */
#include "gui/controls/playback_controls_controller.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/gui/controls/controls_doubles.h"
#include "tests/gui/temp_settings.h"
#include "tests/gui/event_loop_wait.h"

namespace Tulk {
namespace {

// Lets the deliveries through the main queue run.
void settle() { EXPECT_TRUE(deliverQueued()); }

class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app = ControlsApp::install();
    app->setCurrentPlaylist(app->shown, false);
    hooks.setOutputVolume = [this](float volume) { outputVolumes.push_back(volume); };
    hooks.currentSong = [this]() { return app->recordingPlayer->playedSong().lastValue().song(); };
    hooks.now = [this]() { return now; };
    // Gives the highest index instead of a random one, so a shuffled start is predictable: with 5
    // rows it is row 4.
    hooks.randomBelow = [](std::uint64_t n) { return n - 1; };
    controller.reset(new PlaybackControlsController(app, temp.settings(), hooks));
    // View and table are attached before start(), and the settle() after it drains what starting
    // queued, so each test begins with a quiet queue.
    controller->setView(&view);
    controller->setTable(&table);
    controller->start();
    settle();
  }
  // The controller goes first, while the app it works on is still installed. One test also calls
  // this between its cases, so it has to leave a state SetUp() can start from.
  void TearDown() override {
    controller.reset();
    IApp::setInstance(boost::shared_ptr<IApp>());
  }
  // Looks the player up through app on each call, so it stays right after SetUp() has replaced
  // app. It refers to the recorder's own list: clearing it forgets the calls made so far.
  std::vector<std::string>& calls() { return app->recordingPlayer->calls; }

  boost::shared_ptr<ControlsApp> app;
  TempSettings temp;
  ControlsHooks hooks;
  std::vector<float> outputVolumes;
  // In seconds. The hook reads it at each call, so assigning to it moves the controller's clock.
  double now = 1000.0;
  RecordingView view;
  FakeTable table;
  // Declared last and so destroyed first, before the view, the table and the settings it was
  // given.
  std::unique_ptr<PlaybackControlsController> controller;
};

TEST_F(ControllerTest, PlayOnAnEmptyTableWaitsForTheListThenPlaysTheFirstRow) {
  controller->play();
  settle();
  EXPECT_TRUE(controller->playFirstPending());
  EXPECT_TRUE(calls().empty());

  std::vector<SongEntry> const entries = makeEntries(4);
  // Filling the list is what releases the waiting play; nothing presses play a second time.
  app->shownArray->setEntries(entries);
  settle();
  EXPECT_FALSE(controller->playFirstPending());
  ASSERT_EQ(std::vector<std::string>{"playEntry s0"}, calls());

  // Played once: later changes of the list start nothing more.
  app->shownArray->setEntries(entries);
  settle();
  EXPECT_EQ(1u, calls().size());
}

TEST_F(ControllerTest, PlayWithNothingLoadedStartsTheSelectedOrFirstOrRandomRow) {
  struct Case {
    char const* name;
    std::int64_t selected;
    bool shuffle;
    char const* expected;
  };
  Case const cases[] = {
      {"no selection", -1, false, "playEntry s0"},
      {"no selection, shuffling (random row 4 of 5)", -1, true, "playEntry s4"},
      {"row 2 selected", 2, false, "playEntry s2"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    // A started row leaves a song loaded, and play() would then toggle instead of choosing a row,
    // so each case gets a new app and controller. The table double is not rebuilt, which is why
    // every case sets its selection.
    TearDown();
    SetUp();
    app->shownArray->setEntries(makeEntries(5));
    table.selected = c.selected;
    if (c.shuffle) controller->shufflePressed(true);
    // The row is chosen and started inside play() itself, so the call is there without settle().
    controller->play();
    EXPECT_EQ(std::vector<std::string>{c.expected}, calls());
  }
}

TEST_F(ControllerTest, PlayWhileLoadedTogglesAndTheButtonFollowsThePlayer) {
  std::vector<SongEntry> const entries = makeEntries(3);
  app->shownArray->setEntries(entries);
  app->recordingPlayer->publishPlayed(app->shown, entries[1]);
  app->recordingPlayer->publishPlaying(true);
  settle();
  EXPECT_TRUE(view.playState);
  EXPECT_EQ("pause", view.images.play);

  // Created after the first settle(), so it records only the title changes the toggles cause.
  // There may be more than one; the last one counts.
  QSignalSpy titles(controller.get(), &PlaybackControlsController::playMenuTitleChanged);
  controller->togglePlay();
  settle();
  EXPECT_EQ(std::vector<std::string>{"playPause"}, calls());
  EXPECT_FALSE(view.playState);
  EXPECT_EQ("play", view.images.play);
  EXPECT_EQ("Play", controller->playMenuTitle());
  ASSERT_GE(titles.count(), 1);
  EXPECT_EQ(QStringLiteral("Play"), titles.last().at(0).toString());

  controller->togglePlay();
  settle();
  EXPECT_TRUE(view.playState);
  EXPECT_EQ("Pause", controller->playMenuTitle());

  // The theme swaps the images at once, with no player report needed, and keeps the current state:
  // still "pause", now with the dark name.
  controller->setDarkTheme(true);
  EXPECT_EQ("pauseblack", view.images.play);
  EXPECT_EQ("nextblack", view.images.next);
  EXPECT_EQ(3, view.images.nextOffset);
}

// Centring takes the middle of the row less half the view height: 200 + 10 - 50 = 160. For a row
// at 20 that gives 20 + 10 - 50 = -20, which is held at 0.
TEST_F(ControllerTest, DoubleClickCentresTheRowAndScrollingAwayCountsAsMoved) {
  app->shownArray->setEntries(makeEntries(30));
  controller->userInitiatedPlaySong(app->shownArray->entryAt(10));
  ASSERT_EQ(1u, table.scrolls.size());
  // Row 10 is 200..220; a 100 high view centres it at 160.
  EXPECT_DOUBLE_EQ(160.0, table.scrolls[0].first);
  EXPECT_TRUE(table.scrolls[0].second);
  EXPECT_FALSE(controller->userMoved());

  // The jump recorded 160 as the origin; any other origin found later means the user scrolled.
  table.origin = 40.0;
  EXPECT_TRUE(controller->userMoved());

  // Rows near the top are not scrolled above the first row.
  EXPECT_DOUBLE_EQ(0.0, centredScrollOrigin(20.0, 20.0, 100.0));
}

TEST_F(ControllerTest, TheTableFollowsThePlayingSongUnlessTheWheelWasUsedWithin25Seconds) {
  std::vector<SongEntry> const entries = makeEntries(30);
  app->shownArray->setEntries(entries);
  struct Case {
    char const* name;
    double secondsSinceScroll;
    bool otherPlaylistShown;
    bool jumps;
  };
  // The delay ends at exactly 25 s. The last case waits 60 s, well past it, so only the other
  // playlist can be what holds the jump back.
  Case const cases[] = {
      {"scrolled 10 s ago", 10.0, false, false},
      {"scrolled 24.9 s ago", 24.9, false, false},
      {"scrolled 25 s ago", 25.0, false, true},
      {"another playlist shown", 60.0, true, false},
  };
  int row = 5;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    table.scrolls.clear();
    now = 5000.0;
    controller->noteUserScroll();
    now += c.secondsSinceScroll;
    boost::shared_ptr<BasicPlaylist> const other = boost::make_shared<BasicPlaylist>(
        boost::weak_ptr<ISession>(), "Other", "other", boost::make_shared<VectorSongArray>());
    // The row advances before use, so the cases publish rows 6 to 9 and each one is a change of
    // song.
    app->recordingPlayer->publishPlayed(c.otherPlaylistShown ? other : app->shown,
                                        entries[static_cast<std::size_t>(++row)]);
    settle();
    EXPECT_EQ(c.jumps ? 1u : 0u, table.scrolls.size());
  }
}

TEST_F(ControllerTest, LockPausesOnlyWhenAskedToAndSleepAlways) {
  std::vector<SongEntry> const entries = makeEntries(2);
  struct Case {
    char const* name;
    bool pauseOnLock;
    bool sleep;
    bool pauses;
  };
  // The setting guards the lock only; sleep pauses with it off. The last case must be one that
  // pauses, because the toggle after the loop is expected to resume.
  Case const cases[] = {
      {"lock, setting off", false, false, false},
      {"lock, setting on", true, false, true},
      {"sleep, setting off", false, true, true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    calls().clear();
    temp.settings().setBool("PausePlaybackOnLock", c.pauseOnLock);
    app->recordingPlayer->publishPlayed(app->shown, entries[0]);
    app->recordingPlayer->publishPlaying(true);
    settle();
    if (c.sleep) {
      controller->willSleep();
    } else {
      controller->screenLocked();
    }
    settle();
    EXPECT_EQ(c.pauses ? 1u : 0u, calls().size());
    EXPECT_EQ(!c.pauses, view.playState);
  }
  // One press resumes.
  controller->togglePlay();
  settle();
  EXPECT_TRUE(app->recordingPlayer->playing().lastValue());
  EXPECT_TRUE(view.playState);
}

TEST_F(ControllerTest, VolumeFollowsAtOnceAndIsStoredOneSecondAfterTheFirstChange) {
  temp.settings().setIntegerForKey("volume", 100);
  auto const stored = [this]() { return temp.settings().integerForKey("volume"); };
  // Started before the first change, so the measured time cannot come out shorter than the delay
  // itself. The checks accept 950 ms to leave room for a timer that fires slightly early.
  QElapsedTimer clock;
  clock.start();
  controller->volumeChange(80);
  controller->volumeChange(60);
  ASSERT_EQ(2u, outputVolumes.size());
  EXPECT_FLOAT_EQ(0.6f, outputVolumes[1]);
  EXPECT_EQ(100, stored());
  // The value the slider shows when the second is over.
  ASSERT_TRUE(QTest::qWaitFor([&]() { return stored() == 60; }, 20000));
  EXPECT_GE(clock.elapsed(), 950);

  // A change after the first store opens a new delay of its own; until it ends the settings keep
  // 60.
  clock.restart();
  controller->volumeChange(40);
  controller->volumeChange(30);
  EXPECT_EQ(60, stored());
  ASSERT_TRUE(QTest::qWaitFor([&]() { return stored() == 30; }, 20000));
  EXPECT_GE(clock.elapsed(), 950);

  // Quitting within the second stores the waiting value at once, once.
  controller->volumeChange(20);
  controller->savePendingVolume();
  EXPECT_EQ(20, stored());
  // A marker value: a store still waiting would overwrite 90 with 20 during the 1.2 s wait.
  temp.settings().setIntegerForKey("volume", 90);
  QTest::qWait(1200);
  EXPECT_EQ(90, stored()) << "nothing is left to store when the second ends";
}

// The ratio is position over maximum, 500 / 1000 = 0.5. A move to the position just sent is
// dropped; a different one goes out at once.
TEST_F(ControllerTest, TwoIdenticalSliderMovesSendOneSeek) {
  controller->positionChange(500, 1000);
  controller->positionChange(500, 1000);
  controller->positionChange(250, 1000);
  EXPECT_EQ((std::vector<std::string>{"seek 0.500000", "seek 0.250000"}), calls());
}

TEST_F(ControllerTest, RepeatButtonCycles) {
  // The second argument says whether repeating a single song is possible. With it the cycle is 0,
  // 1, -1, 0; without it 1 goes straight back to 0.
  EXPECT_EQ(1, PlaybackControlsController::nextRepeatState(0, true));
  EXPECT_EQ(-1, PlaybackControlsController::nextRepeatState(1, true));
  EXPECT_EQ(0, PlaybackControlsController::nextRepeatState(-1, true));
  EXPECT_EQ(0, PlaybackControlsController::nextRepeatState(1, false));

  temp.settings().setBool("SingleSongLoopPossible", true);
  std::vector<int> seen;
  for (int i = 0; i < 3; ++i) {
    controller->repeatClicked();
    settle();
    seen.push_back(static_cast<int>(app->recordingPlayer->repeat().value()));
  }
  EXPECT_EQ((std::vector<int>{1, -1, 0}), seen);
  EXPECT_EQ(0, view.repeat);
}

TEST_F(ControllerTest, NowPlayingLinesArtAndControlsFollowThePlayedEntry) {
  EXPECT_EQ("A - B", PlaybackControlsController::artistAlbum("A", "B"));
  EXPECT_EQ("B", PlaybackControlsController::artistAlbum("", "B"));
  EXPECT_EQ("A", PlaybackControlsController::artistAlbum("A", ""));
  EXPECT_EQ("", PlaybackControlsController::artistAlbum("", ""));

  // This stash hands out promises the test delivers by hand, so the time before a picture arrives
  // can be checked too.
  boost::shared_ptr<SettableArtStash> const stash = boost::make_shared<SettableArtStash>();
  app->setAlbumArtStash(stash);
  boost::shared_ptr<FakeSong> const song =
      FakeSong::create("x", {{"title", "Song"}, {"artist", ""}, {"album", "Record"}});
  app->recordingPlayer->publishPlayed(app->shown, SongEntry(song));
  settle();
  EXPECT_EQ("Song", view.lines.title);
  EXPECT_EQ("", view.lines.artist);
  EXPECT_EQ("Record", view.lines.album);
  EXPECT_TRUE(view.transportEnabled);
  EXPECT_EQ(std::vector<long>{72}, stash->sizes);
  EXPECT_TRUE(view.art.isNull());
  stash->promises["x"]->deliver(pngPaintable(Qt::red));
  settle();
  ASSERT_FALSE(view.art.isNull());
  EXPECT_EQ(QColor(Qt::red).rgb(), view.art.pixel(0, 0));

  // A null playlist with an empty entry is how the player reports that nothing is played.
  app->recordingPlayer->publishPlayed(boost::shared_ptr<IPlaylist>(), SongEntry());
  settle();
  EXPECT_EQ("", view.lines.title);
  EXPECT_FALSE(view.transportEnabled);
  EXPECT_TRUE(view.art.isNull()) << "stopped: the well clears";
  // A picture that arrives late for the song that stopped stays away.
  stash->promises["x"]->deliver(pngPaintable(Qt::red));
  settle();
  EXPECT_TRUE(view.art.isNull());
}

// A sign-out stops the player when it played the account's song; the
// cover goes then, and a cover still on its way does not come back.
TEST_F(ControllerTest, TheCoverGoesWhenTheSignedOutAccountsSongStopped) {
  boost::shared_ptr<SettableArtStash> const stash = boost::make_shared<SettableArtStash>();
  app->setAlbumArtStash(stash);
  auto const song = [](std::string const& id) {
    return SongEntry(FakeSong::create(id, {{"title", "Song " + id}}));
  };
  app->recordingPlayer->publishPlayed(app->shown, song("x"));
  settle();
  stash->promises["x"]->deliver(pngPaintable(Qt::red));
  settle();
  ASSERT_FALSE(view.art.isNull());
  controller->clearAlbumArtWhenStopped();
  EXPECT_FALSE(view.art.isNull()) << "a song is still played: its cover stays";

  // The picture for "y" is left undelivered, so its request is still open when the player stops.
  app->recordingPlayer->publishPlayed(app->shown, song("y"));
  settle();
  app->recordingPlayer->publishPlayed(boost::shared_ptr<IPlaylist>(), SongEntry());
  settle();
  controller->clearAlbumArtWhenStopped();
  EXPECT_TRUE(view.art.isNull());
  EXPECT_EQ("", view.lines.title);
  stash->promises["y"]->deliver(pngPaintable(Qt::blue));
  settle();
  EXPECT_TRUE(view.art.isNull()) << "the cover on its way stays away";
}

}  // namespace
}  // namespace Tulk

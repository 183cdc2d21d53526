#include "gui/desktop/mpris_service.h"

#include <functional>

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include "core/playback/playback_controller.h"
#include "gui/controls/playback_controls_controller.h"
#include "gui/controls/top_bar.h"
#include "gui/look/themed_button.h"
#include "gui/look/themed_slider.h"
#include "tests/gui/controls/controls_doubles.h"
#include "tests/gui/event_loop_wait.h"
#include "tests/gui/temp_settings.h"

namespace Tulk {
namespace {

// Runs playerctl against the bus name and answers its output; the event
// loop keeps turning meanwhile, so the service can answer.
std::string playerctl(QStringList const& arguments) {
  QProcess process;
  process.start(QStringLiteral("timeout"),
                QStringList{QStringLiteral("20"), QStringLiteral("playerctl"), QStringLiteral("-p"),
                            QStringLiteral("tulk")} +
                    arguments);
  EXPECT_TRUE(process.waitForStarted(5000));
  EXPECT_TRUE(QTest::qWaitFor([&]() { return process.state() == QProcess::NotRunning; }, 25000));
  return process.readAllStandardOutput().trimmed().toStdString();
}

// playerctl drives the playback controls through the media player bus, the
// way the desktop's media keys do.
class MprisServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app = ControlsApp::install();
    app->setCurrentPlaylist(app->shown, false);
    entries = makeEntries(3);
    app->shownArray->setEntries(entries);
    ControlsHooks hooks = ControlsHooks::real(PlaybackController::instance());
    hooks.setOutputVolume = [this](float volume) { outputVolumes.push_back(volume); };
    temp.settings().setIntegerForKey("volume", 100);
    controller.reset(new PlaybackControlsController(app, temp.settings(), hooks));
    MprisService::Hooks mprisHooks;
    mprisHooks.ratio = [this]() { return app->recordingPlayer->ratio().lastValue(); };
    mprisHooks.seek = [this](float ratio) { app->recordingPlayer->seek(ratio); };
    mprisHooks.raise = [this]() { ++raises; };
    mprisHooks.quit = [this]() { ++quits; };
    mpris.reset(new MprisService(*controller, mprisHooks));
    ASSERT_TRUE(mpris->start());
    controller->addObserver(mpris.get());
    controller->start();
    ASSERT_TRUE(deliverQueued());
  }
  void TearDown() override {
    controller->removeObserver(mpris.get());
    mpris.reset();
    controller.reset();
    IApp::setInstance(boost::shared_ptr<IApp>());
  }
  std::vector<std::string>& calls() { return app->recordingPlayer->calls; }

  boost::shared_ptr<ControlsApp> app;
  TempSettings temp;
  std::vector<SongEntry> entries;
  std::unique_ptr<PlaybackControlsController> controller;
  std::unique_ptr<MprisService> mpris;
  std::vector<float> outputVolumes;
  int raises = 0;
  int quits = 0;
};

TEST_F(MprisServiceTest, PlayerctlPlaysPausesSkipsAndReadsTheSong) {
  EXPECT_EQ("Stopped", playerctl({"status"}));

  // Nothing loaded: play-pause presses the play button, which starts row 0.
  playerctl({"play-pause"});
  ASSERT_EQ(std::vector<std::string>{"playEntry s0"}, calls());
  ASSERT_TRUE(deliverQueued());
  EXPECT_EQ("Playing", playerctl({"status"}));
  EXPECT_EQ("Title 0", playerctl({"metadata", "xesam:title"}));
  EXPECT_EQ("Artist 0", playerctl({"metadata", "xesam:artist"}));
  EXPECT_EQ("Album 0", playerctl({"metadata", "xesam:album"}));
  EXPECT_EQ("200000000", playerctl({"metadata", "mpris:length"}));
  EXPECT_EQ("'/org/mpris/MediaPlayer2/tulk/track/s0'", playerctl({"metadata", "mpris:trackid"}));

  playerctl({"play-pause"});
  ASSERT_TRUE(deliverQueued());
  EXPECT_EQ("playPause", calls().back());
  EXPECT_EQ("Paused", playerctl({"status"}));
  EXPECT_FALSE(controller->playButtonState());

  // Play while paused resumes; pause while paused does nothing.
  playerctl({"pause"});
  EXPECT_EQ(2u, calls().size());
  playerctl({"play"});
  EXPECT_EQ("playPause", calls().back());
  EXPECT_EQ(3u, calls().size());

  playerctl({"next"});
  EXPECT_EQ("next", calls().back());
  playerctl({"previous"});
  EXPECT_EQ("previous", calls().back());
}

// Media widgets and scripts often call without waiting for an answer (the
// call's no-reply flag): such calls are carried out all the same.
TEST_F(MprisServiceTest, CallsThatExpectNoAnswerAreCarriedOut) {
  struct Case {
    char const* method;
    std::function<bool()> done;
  };
  Case const cases[] = {
      {"org.mpris.MediaPlayer2.Player.PlayPause",
       [this]() { return calls() == std::vector<std::string>{"playEntry s0"}; }},
      {"org.mpris.MediaPlayer2.Player.Next", [this]() { return calls().back() == "next"; }},
      {"org.mpris.MediaPlayer2.Raise", [this]() { return raises == 1; }},
      {"org.mpris.MediaPlayer2.Quit", [this]() { return quits == 1; }},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.method);
    // dbus-send without --print-reply sends the call with the flag set.
    QProcess send;
    send.start(QStringLiteral("timeout"),
               QStringList{"20", "dbus-send", "--session", "--type=method_call",
                           QStringLiteral("--dest=%1").arg(MprisService::kServiceName),
                           MprisService::kObjectPath, c.method});
    ASSERT_TRUE(send.waitForStarted(5000));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return send.state() == QProcess::NotRunning; }, 25000));
    EXPECT_EQ(0, send.exitCode()) << send.readAllStandardError().toStdString();
    EXPECT_TRUE(QTest::qWaitFor(c.done, 20000));
  }
  EXPECT_EQ(1, raises);
  EXPECT_EQ(1, quits);
}

// The volume slider and the mode buttons and the bus's properties are one
// state: a change on either side shows on the other.
TEST_F(MprisServiceTest, VolumeShuffleAndLoopStatusFollowTheControlsBothWays) {
  TopBar bar;
  controller->setView(&bar);
  EXPECT_EQ("1.000000", playerctl({"volume"}));
  bar.volumeSlider()->setValue(40);
  EXPECT_EQ("0.400000", playerctl({"volume"}));
  playerctl({"volume", "0.25"});
  EXPECT_EQ(25, bar.volumeSlider()->value());
  ASSERT_FALSE(outputVolumes.empty());
  EXPECT_FLOAT_EQ(0.25f, outputVolumes.back());
  playerctl({"volume", "1.5"});
  EXPECT_EQ(100, bar.volumeSlider()->value());
  // The output device's own volume moves the slider, and the bus follows.
  controller->setVolumeSliderValue(70);
  EXPECT_EQ("0.700000", playerctl({"volume"}));

  EXPECT_EQ("Off", playerctl({"shuffle"}));
  QTest::mouseClick(bar.shuffleButton(), Qt::LeftButton);
  ASSERT_TRUE(deliverQueued());
  EXPECT_EQ("On", playerctl({"shuffle"}));
  playerctl({"shuffle", "Off"});
  ASSERT_TRUE(deliverQueued());
  EXPECT_FALSE(app->recordingPlayer->shuffle().value());
  EXPECT_FALSE(bar.shuffleButton()->isChecked());

  EXPECT_EQ("None", playerctl({"loop"}));
  playerctl({"loop", "Playlist"});
  ASSERT_TRUE(deliverQueued());
  EXPECT_EQ(IPlayer::RepeatAll, app->recordingPlayer->repeat().value());
  EXPECT_TRUE(bar.repeatButton()->isChecked());
  playerctl({"loop", "Track"});
  ASSERT_TRUE(deliverQueued());
  EXPECT_EQ(IPlayer::RepeatOne, app->recordingPlayer->repeat().value());
  EXPECT_EQ("Track", playerctl({"loop"}));
  // A mode the player takes from elsewhere (a shortcut, the stored one).
  app->recordingPlayer->setRepeat(IPlayer::RepeatOff);
  ASSERT_TRUE(deliverQueued());
  EXPECT_EQ("None", playerctl({"loop"}));
  EXPECT_FALSE(bar.repeatButton()->isChecked());
}

TEST_F(MprisServiceTest, TrackIdsAreValidObjectPaths) {
  EXPECT_EQ(QStringLiteral("/org/mpris/MediaPlayer2/tulk/track/Tabc_2d1_2f"),
            MprisService::trackIdForSongId("Tabc-1/"));
  EXPECT_EQ(QStringLiteral("/org/mpris/MediaPlayer2/tulk/track/_"),
            MprisService::trackIdForSongId(""));
}

}  // namespace
}  // namespace Tulk

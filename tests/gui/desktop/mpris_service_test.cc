#include "gui/desktop/mpris_service.h"

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include "core/playback/playback_controller.h"
#include "gui/controls/playback_controls_controller.h"
#include "tests/gui/controls/controls_doubles.h"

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
    hooks.setOutputVolume = [](float) {};
    controller.reset(new PlaybackControlsController(app, hooks));
    MprisService::Hooks mprisHooks;
    mprisHooks.ratio = [this]() { return app->recordingPlayer->ratio().lastValue(); };
    mprisHooks.seek = [this](float ratio) { app->recordingPlayer->seek(ratio); };
    mpris.reset(new MprisService(*controller, mprisHooks));
    ASSERT_TRUE(mpris->start());
    controller->addObserver(mpris.get());
    controller->start();
    QTest::qWait(30);
  }
  void TearDown() override {
    controller->removeObserver(mpris.get());
    mpris.reset();
    controller.reset();
    IApp::setInstance(boost::shared_ptr<IApp>());
  }
  std::vector<std::string>& calls() { return app->recordingPlayer->calls; }

  boost::shared_ptr<ControlsApp> app;
  std::vector<SongEntry> entries;
  std::unique_ptr<PlaybackControlsController> controller;
  std::unique_ptr<MprisService> mpris;
};

TEST_F(MprisServiceTest, PlayerctlPlaysPausesSkipsAndReadsTheSong) {
  EXPECT_EQ("Stopped", playerctl({"status"}));

  // Nothing loaded: play-pause presses the play button, which starts row 0.
  playerctl({"play-pause"});
  ASSERT_EQ(std::vector<std::string>{"playEntry s0"}, calls());
  QTest::qWait(30);
  EXPECT_EQ("Playing", playerctl({"status"}));
  EXPECT_EQ("Title 0", playerctl({"metadata", "xesam:title"}));
  EXPECT_EQ("Artist 0", playerctl({"metadata", "xesam:artist"}));
  EXPECT_EQ("Album 0", playerctl({"metadata", "xesam:album"}));
  EXPECT_EQ("200000000", playerctl({"metadata", "mpris:length"}));
  EXPECT_EQ("'/org/mpris/MediaPlayer2/tulk/track/s0'", playerctl({"metadata", "mpris:trackid"}));

  playerctl({"play-pause"});
  QTest::qWait(30);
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

TEST_F(MprisServiceTest, TrackIdsAreValidObjectPaths) {
  EXPECT_EQ(QStringLiteral("/org/mpris/MediaPlayer2/tulk/track/Tabc_2d1_2f"),
            MprisService::trackIdForSongId("Tabc-1/"));
  EXPECT_EQ(QStringLiteral("/org/mpris/MediaPlayer2/tulk/track/_"),
            MprisService::trackIdForSongId(""));
}

}  // namespace
}  // namespace Tulk

// What the program says about playback, in the running program against the
// stand-in, with a notification server of the test's own that records what
// is posted, and the media player bus of the private session: a song is
// announced only once it is heard, a song that waits for the service says
// so, playback that stopped leaves the library usable, and the media
// player's Stop stops.
#include <fstream>
#include <iterator>

#include <QLabel>
#include <QProcess>
#include <QTest>

#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "core/model/i_player.h"
#include "gui/controls/playback_controls_controller.h"
#include "gui/controls/top_bar.h"
#include "gui/desktop/now_playing_file.h"
#include "gui/look/themed_button.h"
#include "gui/look/themed_slider.h"
#include "gui/shell/app_delegate.h"
#include "gui/table/song_table_view.h"
#include "tests/gui/desktop/notification_server_stub.h"
#include "tests/gui/shell/demo_program_fixture.h"

namespace Tulk {
namespace {

std::string fileText(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// playerctl against the program's bus name; the event loop turns meanwhile
// so that the program can answer.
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

class AnnouncedPlaybackTest : public DemoProgramTest {
 protected:
  // Songs of a minute, so that nothing ends by itself meanwhile.
  AnnouncedPlaybackTest() : DemoProgramTest({"sine 440", 60, 2, 1, 3}) {}

  void launchWithNotifications() {
    ASSERT_TRUE(notifications.start());
    ASSERT_NO_FATAL_FAILURE(launch(returningUserSettings(), SilentApp::kCountsOnly, 6));
    table = window()->findChild<SongTableView*>();
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->model()->rowCount() == 6; }, 30000));
    bar = program.delegate()->topBar();
    player = program.app()->player();
    nowPlayingFile = NowPlayingFile::pathInDataFolder(program.app()->dataDirectory());
  }

  std::string playedTitle() {
    SongEntry const entry = player->playedSong().lastValue();
    return entry.valid() ? entry.song()->title() : std::string();
  }
  // The titles of the notifications posted so far.
  std::vector<std::string> notifiedTitles() {
    std::vector<std::string> titles;
    for (NotificationServerStub::Notified const& n : notifications.notified())
      titles.push_back(n.summary.toStdString());
    return titles;
  }
  bool notified(std::string const& title) {
    std::vector<std::string> const titles = notifiedTitles();
    return std::find(titles.begin(), titles.end(), title) != titles.end();
  }

  NotificationServerStub notifications;
  SongTableView* table = nullptr;
  TopBar* bar = nullptr;
  boost::shared_ptr<IPlayer> player;
  std::string nowPlayingFile;
};

TEST_F(AnnouncedPlaybackTest, ASongWaitingForTheServiceShowsLoadingAndIsAnnouncedOnlyOnceHeard) {
  ASSERT_NO_FATAL_FAILURE(launchWithNotifications());
  // The service takes every stream request and answers none.
  Standin::Fault hang;
  hang.stallBeforeHeaders = true;
  server.setFault("/music/play", hang);

  table->doubleClick(table->model()->index(0, 1));
  std::string const first = playedTitle();
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return bar->songElapsed()->text() == PlaybackControlsController::kLoadingTime &&
               player->playing().lastValue();
      },
      10000))
      << "elapsed " << bar->songElapsed()->text().toStdString();
  EXPECT_FALSE(bar->playButton()->toolTip().isEmpty()) << "the button says it is loading";
  EXPECT_FALSE(bar->positionSlider()->isEnabled());
  EXPECT_EQ(fileText(nowPlayingFile).find("Title: " + first + "\n"), std::string::npos)
      << "a song not heard is not written as playing: " << fileText(nowPlayingFile);

  // Another song, waiting as well: still loading, nothing running.
  bar->nextButton()->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !playedTitle().empty() && playedTitle() != first; },
                              10000));
  std::string const second = playedTitle();
  EXPECT_EQ(bar->songElapsed()->text(), PlaybackControlsController::kLoadingTime);

  // The service answers: the song is heard, the time runs, and now (and
  // only now) it is announced.
  server.clearFault("/music/play");
  server.releaseStalls();
  ASSERT_TRUE(QTest::qWaitFor([&] { return notified(second); }, 30000))
      << notifiedTitles().size() << " notifications";
  EXPECT_TRUE(player->soundingSong().lastValue().valid());
  EXPECT_NE(bar->songElapsed()->text(), PlaybackControlsController::kLoadingTime);
  EXPECT_TRUE(bar->positionSlider()->isEnabled());
  EXPECT_TRUE(bar->playButton()->toolTip().isEmpty());
  EXPECT_FALSE(notified(first)) << "the song that never started is not announced";
  EXPECT_NE(fileText(nowPlayingFile).find("Title: " + second + "\n"), std::string::npos)
      << fileText(nowPlayingFile);
}

TEST_F(AnnouncedPlaybackTest, SongsThatNeverStartAreNotAnnouncedAndTheStopLeavesTheLibraryUsable) {
  ASSERT_NO_FATAL_FAILURE(launchWithNotifications());
  // The service answers every stream request without a stream.
  service->setAnswer("play", "{}");
  table->doubleClick(table->model()->index(0, 1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window()->playbackNotice().isEmpty(); }, 30000));
  EXPECT_NE(window()->playbackNotice().indexOf("could not be started"), -1)
      << window()->playbackNotice().toStdString();
  EXPECT_FALSE(window()->isShowingErrorMessage()) << "the song table stays";
  EXPECT_TRUE(table->isVisible());
  EXPECT_FALSE(player->playedSong().lastValue().valid());
  EXPECT_NE(bar->songElapsed()->text(), PlaybackControlsController::kLoadingTime);

  // Streams again: the user picks another song in the table; it plays, the
  // notice goes, and it is the one song announced.
  service->setAnswer("play", "");
  table->doubleClick(table->model()->index(4, 1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return player->playedSong().lastValue().valid(); }, 10000));
  std::string const picked = playedTitle();
  ASSERT_TRUE(QTest::qWaitFor([&] { return notified(picked); }, 30000));
  EXPECT_TRUE(window()->playbackNotice().isEmpty());
  EXPECT_EQ(playedTitle(), picked);
  std::vector<std::string> const titles = notifiedTitles();
  EXPECT_EQ(titles, std::vector<std::string>{picked}) << "none for the songs that failed";
  EXPECT_NE(fileText(nowPlayingFile).find("Title: " + picked + "\n"), std::string::npos)
      << fileText(nowPlayingFile);
}

TEST_F(AnnouncedPlaybackTest, TheMediaPlayersStopGoesBackToTheStartAndPlayStartsTheSongOver) {
  ASSERT_NO_FATAL_FAILURE(launchWithNotifications());
  table->doubleClick(table->model()->index(0, 1));
  // Two seconds into the song.
  float const heard = 2.0f / 60.0f;
  ASSERT_TRUE(QTest::qWaitFor([&] { return player->ratio().lastValue() > heard; }, 30000));
  std::string const song = playedTitle();

  playerctl({"stop"});
  EXPECT_TRUE(QTest::qWaitFor([&] { return playerctl({"status"}) == "Stopped"; }, 10000))
      << playerctl({"status"});
  EXPECT_FALSE(player->playing().lastValue());
  // The position the player reports, once the seek to the start has landed.
  std::string position;
  EXPECT_TRUE(QTest::qWaitFor([&] {
    position = playerctl({"position"});
    bool read = false;
    double const seconds = QString::fromStdString(position).toDouble(&read);
    return read && seconds == 0.0;
  }, 10000)) << position;
  EXPECT_TRUE(QTest::qWaitFor([&] { return player->ratio().lastValue() < heard / 2; }, 10000))
      << "the song went back to its start: " << player->ratio().lastValue();
  EXPECT_EQ(playedTitle(), song) << "the song stays loaded";

  playerctl({"play"});
  EXPECT_TRUE(QTest::qWaitFor([&] { return playerctl({"status"}) == "Playing"; }, 10000));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        float const ratio = player->ratio().lastValue();
        return player->playing().lastValue() && ratio > 0.0f && ratio < heard;
      },
      10000))
      << "it plays again from the start: " << player->ratio().lastValue();
  EXPECT_EQ(playedTitle(), song);
}

}  // namespace
}  // namespace Tulk

// Playback that ends other than by the list's end, in the running program
// against the stand-in: songs whose streams the service refuses, and the
// log-out, which must leave nothing of the account playing or shown.
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextDocumentFragment>

#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "core/base/default_executor.h"
#include "core/model/i_player.h"
#include "gui/controls/top_bar.h"
#include "gui/look/album_art_view.h"
#include "gui/look/themed_button.h"
#include "gui/look/highlighting_text_field.h"
#include "gui/prefs/preferences_window.h"
#include "gui/shell/app_delegate.h"
#include "gui/table/song_table_view.h"
#include "tests/gui/shell/demo_program_fixture.h"

namespace Tulk {
namespace {

class PlaybackStopsTest : public DemoProgramTest {
 protected:
  // Songs of a minute: the first one still plays at the log-out.
  PlaybackStopsTest() : DemoProgramTest({"sine 440", 60, 2, 1, 3}) {}
};

TEST_F(PlaybackStopsTest, SongsThatCannotStartStopPlaybackWithAMessageAndPlayTriesAgain) {
  ASSERT_NO_FATAL_FAILURE(launch(returningUserSettings(), SilentApp::kCountsOnly, 6));
  SongTableView* const table = window()->findChild<SongTableView*>();
  ASSERT_NE(table, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return table->model()->rowCount() == 6; }, 30000));
  boost::shared_ptr<IPlayer> const player = program.app()->player();

  // The songs the player starts, in order. The stream requests alone do not
  // tell: while a song is being tried, the next one may be asked for ahead
  // of time as well (how often depends on how long each attempt takes).
  std::vector<std::string> started;
  boost::shared_ptr<Base::SignalConnectionTokenBase> const startedToken = player->playedSong().connect(
      [&](SongEntry entry) {
        if (entry.valid()) started.push_back(entry.song()->id());
      },
      Base::defaultExecutor());

  // The service answers every stream request without a stream.
  service->setAnswer("play", "{}");
  table->doubleClick(table->model()->index(0, 1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window()->playbackNotice().isEmpty(); }, 30000));
  EXPECT_NE(window()->playbackNotice().indexOf("could not be started"), -1)
      << window()->playbackNotice().toStdString();
  EXPECT_NE(window()->playbackNotice().indexOf("Press Play"), -1);
  EXPECT_FALSE(window()->isShowingErrorMessage()) << "the library stays in view";
  EXPECT_FALSE(player->playedSong().lastValue().valid());
  std::string startedText;
  for (std::string const& id : started) startedText += id + " ";
  EXPECT_EQ(started.size(), 3u) << "three songs tried, then no more: " << startedText;
  // Nothing is asked for once playback stopped, not even by the next-song
  // check that runs every three seconds.
  std::size_t const streams = service->callsTo("play").size();
  QTest::qWait(4000);
  EXPECT_EQ(service->callsTo("play").size(), streams);
  EXPECT_EQ(started.size(), 3u);

  // Streams again: Play starts a song and the notice goes.
  service->setAnswer("play", "");
  program.delegate()->topBar()->playButton()->click();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return player->playing().lastValue() && player->ratio().lastValue() > 0.0f; }, 30000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return window()->playbackNotice().isEmpty(); }, 10000));
}

TEST_F(PlaybackStopsTest, LoggingOutStopsTheSongAndEmptiesTheNowPlayingDisplay) {
  ASSERT_NO_FATAL_FAILURE(launch(returningUserSettings(), SilentApp::kCountsOnly, 6));
  SongTableView* const table = window()->findChild<SongTableView*>();
  ASSERT_NE(table, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return table->model()->rowCount() == 6; }, 30000));
  TopBar* const widgets = program.delegate()->topBar();
  ASSERT_NE(widgets, nullptr);
  boost::shared_ptr<IPlayer> const player = program.app()->player();

  table->doubleClick(table->model()->index(0, 1));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return player->playing().lastValue() && player->ratio().lastValue() > 0.0f; }, 30000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !widgets->albumArt()->image().isNull(); }, 30000))
      << "the demo's songs have covers";
  ASSERT_FALSE(widgets->songTitle()->text().isEmpty());
  QPushButton* const signIn = program.delegate()->preferencesWindow()->connectButton();
  ASSERT_EQ(signIn->text(), "Log Out");

  signIn->click();
  std::size_t const streams = service->callsTo("play").size();
  EXPECT_FALSE(player->playedSong().lastValue().valid());
  EXPECT_FALSE(player->playing().lastValue());
  // The artist and album line is rich text: what it reads is what counts.
  auto const artistAlbum = [&] {
    return QTextDocumentFragment::fromHtml(widgets->songAlbumArtist()->text())
        .toPlainText()
        .trimmed();
  };
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return widgets->songTitle()->text().isEmpty() && artistAlbum().isEmpty() &&
               widgets->albumArt()->image().isNull();
      },
      10000))
      << widgets->songTitle()->text().toStdString() << " / " << artistAlbum().toStdString()
      << " / cover " << (widgets->albumArt()->image().isNull() ? "gone" : "shown");
  // Nothing follows: no song starts and no stream is asked for.
  QTest::qWait(3000);
  EXPECT_FALSE(player->playedSong().lastValue().valid());
  EXPECT_EQ(service->callsTo("play").size(), streams);
  EXPECT_TRUE(widgets->albumArt()->image().isNull());
  EXPECT_TRUE(widgets->songTitle()->text().isEmpty());
}

}  // namespace
}  // namespace Tulk

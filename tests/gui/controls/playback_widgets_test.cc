#include "gui/controls/playback_widgets.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include "core/playback/playback_controller.h"
#include "gui/controls/playback_controls_controller.h"
#include "gui/look/highlighting_text_field.h"
#include "gui/look/themed_button.h"
#include "gui/look/themed_slider.h"
#include "tests/gui/controls/controls_doubles.h"

namespace Tulk {
namespace {

// The widgets only forward: a click on each reaches the player through the
// controller, and what the player publishes shows on them.
TEST(PlaybackControlsBarTest, ButtonsAndSlidersForwardAndShowThePlayer) {
  boost::shared_ptr<ControlsApp> const app = ControlsApp::install();
  app->setCurrentPlaylist(app->shown, false);
  std::vector<SongEntry> const entries = makeEntries(2);
  app->shownArray->setEntries(entries);
  std::vector<float> volumes;
  ControlsHooks hooks = ControlsHooks::real(PlaybackController::instance());
  hooks.setOutputVolume = [&volumes](float v) { volumes.push_back(v); };
  {
    PlaybackControlsController controller(app, hooks);
    PlaybackWidgets bar(&controller);
    controller.start();
    QTest::qWait(30);
    EXPECT_FALSE(bar.nextButton()->isEnabled());

    QTest::mouseClick(bar.playButton(), Qt::LeftButton);
    QTest::qWait(30);
    std::vector<std::string>& calls = app->recordingPlayer->calls;
    ASSERT_EQ(std::vector<std::string>{"playEntry s0"}, calls);
    EXPECT_TRUE(bar.playButton()->isChecked());
    EXPECT_TRUE(bar.nextButton()->isEnabled());
    EXPECT_EQ(QStringLiteral("Title 0"), bar.songTitle()->text());
    EXPECT_EQ(QStringLiteral("<b style=\"color:rgba(63,63,63,1.00)\">Artist 0</b>&nbsp;&nbsp;"
                             "<b style=\"color:rgba(120,120,120,1.00)\">Album 0</b>"),
              bar.songAlbumArtist()->text());

    QTest::mouseClick(bar.nextButton(), Qt::LeftButton);
    QTest::mouseClick(bar.prevButton(), Qt::LeftButton);
    EXPECT_EQ("next", calls[1]);
    EXPECT_EQ("previous", calls[2]);

    // The player's position moves the slider without seeking.
    app->recordingPlayer->publishRatio(0.25f);
    QTest::qWait(30);
    EXPECT_EQ(250, bar.positionSlider()->value());
    EXPECT_EQ(3u, calls.size());
    bar.positionSlider()->setValue(500);
    EXPECT_EQ("seek 0.500000", calls.back());

    bar.volumeSlider()->setValue(42);
    ASSERT_FALSE(volumes.empty());
    EXPECT_FLOAT_EQ(0.42f, volumes.back());

    QTest::mouseClick(bar.shuffleButton(), Qt::LeftButton);
    QTest::qWait(30);
    EXPECT_TRUE(app->recordingPlayer->shuffle().lastValue());
  }
  IApp::setInstance(boost::shared_ptr<IApp>());
}

}  // namespace
}  // namespace Tulk

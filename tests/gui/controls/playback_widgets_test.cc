#include "gui/controls/playback_widgets.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "core/playback/playback_controller.h"
#include "gui/controls/playback_controls_controller.h"
#include "gui/look/highlighting_text_field.h"
#include "gui/look/themed_button.h"
#include "gui/look/themed_slider.h"
#include "tests/gui/controls/controls_doubles.h"
#include "tests/gui/temp_settings.h"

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
  TempSettings temp;
  {
    PlaybackControlsController controller(app, temp.settings(), hooks);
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
    EXPECT_TRUE(app->recordingPlayer->shuffle().value());
  }
  IApp::setInstance(boost::shared_ptr<IApp>());
}

// Wheel up over the volume slider raises the volume and over the position
// bar goes forward in the song; wheel down goes the other way.
TEST(PlaybackControlsBarTest, WheelUpRaisesTheVolumeAndSeeksForward) {
  boost::shared_ptr<ControlsApp> const app = ControlsApp::install();
  std::vector<float> volumes;
  ControlsHooks hooks = ControlsHooks::real(PlaybackController::instance());
  hooks.setOutputVolume = [&volumes](float v) { volumes.push_back(v); };
  TempSettings temp;
  {
    PlaybackControlsController controller(app, temp.settings(), hooks);
    PlaybackWidgets bar(&controller);
    controller.start();
    auto turn = [](QWidget* slider, int angle) {
      QPointF const at(slider->width() / 2.0, slider->height() / 2.0);
      QWheelEvent wheel(at, slider->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(slider, &wheel);
    };
    bar.volumeSlider()->setValue(50);
    turn(bar.volumeSlider(), 120);
    ASSERT_FALSE(volumes.empty());
    EXPECT_FLOAT_EQ(0.51f, volumes.back());
    turn(bar.volumeSlider(), -240);
    EXPECT_FLOAT_EQ(0.49f, volumes.back());

    app->recordingPlayer->publishRatio(0.25f);
    QTest::qWait(30);
    ASSERT_EQ(250, bar.positionSlider()->value());
    turn(bar.positionSlider(), 120);
    EXPECT_EQ("seek 0.260000", app->recordingPlayer->calls.back());
    turn(bar.positionSlider(), -120);
    EXPECT_EQ("seek 0.250000", app->recordingPlayer->calls.back());
  }
  IApp::setInstance(boost::shared_ptr<IApp>());
}

// The seeks the player was asked for, as "seek <ratio>".
std::vector<std::string> seeks(std::vector<std::string> const& calls) {
  std::vector<std::string> found;
  for (std::string const& call : calls)
    if (call.compare(0, 5, "seek ") == 0) found.push_back(call);
  return found;
}

// A click or a drag on the position bar seeks once, where the button comes
// up; the player's reports neither move the held knob nor pull a just
// released one back to where the song was before the seek.
TEST(PlaybackControlsBarTest, AClickOrADragOnThePositionBarSeeksOnceWhereReleased) {
  boost::shared_ptr<ControlsApp> const app = ControlsApp::install();
  double now = 100.0;
  ControlsHooks hooks = ControlsHooks::real(PlaybackController::instance());
  hooks.setOutputVolume = [](float) {};
  hooks.now = [&now] { return now; };
  TempSettings temp;
  {
    PlaybackControlsController controller(app, temp.settings(), hooks);
    PlaybackWidgets bar(&controller);
    controller.start();
    ThemedSlider* const slider = bar.positionSlider();
    slider->setMaximumWidth(400);
    slider->resize(400, 20);
    auto at = [](double along) { return QPoint(static_cast<int>(along * 400), 10); };
    std::vector<std::string>& calls = app->recordingPlayer->calls;
    auto report = [&](float ratio) {
      app->recordingPlayer->publishRatio(ratio);
      QTest::qWait(20);
    };
    report(0.10f);
    EXPECT_EQ(100, slider->value());

    // A click at 85%: nothing on the press, one seek on the release.
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, at(0.85));
    EXPECT_TRUE(seeks(calls).empty());
    report(0.11f);
    EXPECT_NEAR(slider->sliderPosition(), 850, 25) << "held: the report waits";
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, at(0.85));
    ASSERT_EQ(1u, seeks(calls).size());
    double const sought = std::stod(seeks(calls)[0].substr(5));
    EXPECT_NEAR(0.85, sought, 0.025);
    // A report made before the seek took effect leaves the knob; one from
    // after it moves it.
    now += 0.3;
    report(0.11f);
    EXPECT_NEAR(slider->value(), 850, 25);
    now += 0.3;
    report(static_cast<float>(sought) + 0.001f);
    EXPECT_NEAR(slider->value(), sought * 1000 + 1, 1);

    // The song goes on; the same place again seeks again.
    now += 10;
    report(0.95f);
    EXPECT_EQ(950, slider->value());
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, at(0.85));
    ASSERT_EQ(2u, seeks(calls).size());
    EXPECT_EQ(seeks(calls)[0], seeks(calls)[1]);

    // A drag from 30% to 60% seeks once, to 60%.
    now += 10;
    report(0.5f);
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, at(0.3));
    for (double along : {0.4, 0.5, 0.6}) {
      QMouseEvent move(QEvent::MouseMove, QPointF(at(along)), slider->mapToGlobal(QPointF(at(along))),
                       Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(slider, &move);
    }
    EXPECT_EQ(2u, seeks(calls).size()) << "nothing while dragging";
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, at(0.6));
    ASSERT_EQ(3u, seeks(calls).size());
    EXPECT_NEAR(0.6, std::stod(seeks(calls)[2].substr(5)), 0.025);

    // A seek the player never carries out holds the knob only a while.
    now += PlaybackControlsController::kSeekHoldSeconds + 0.1;
    report(0.52f);
    EXPECT_EQ(520, slider->value());
  }
  IApp::setInstance(boost::shared_ptr<IApp>());
}

}  // namespace
}  // namespace Tulk

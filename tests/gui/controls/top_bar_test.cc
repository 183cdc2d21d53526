// The top bar: its widgets forward to the controller and show the player,
// and the bar lays them out by the top-bar geometry as its width, the
// now-playing texts, the theme, full screen and its settings change.
#include "gui/controls/top_bar.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "core/linux/linux_app.h"
#include "core/linux/settings_file_preferences.h"
#include "core/playback/playback_controller.h"
#include "gui/common/settings_observer.h"
#include "gui/controls/playback_controls_controller.h"
#include "gui/look/highlighting_text_field.h"
#include "gui/look/themed_button.h"
#include "gui/look/themed_slider.h"
#include "tests/gui/controls/controls_doubles.h"
#include "tests/gui/event_loop_wait.h"
#include "tests/gui/temp_settings.h"
#include "tests/gui/look/theme_choosing_test.h"

namespace Tulk {
namespace {

// A top bar in front of a started controller (the bar goes first).
struct ControlledBar {
  ControlledBar(boost::shared_ptr<ControlsApp> const& app, ControlsHooks const& hooks)
      : controller(app, temp.settings(), hooks) {
    controller.setView(&bar);
    controller.start();
  }
  TempSettings temp;
  PlaybackControlsController controller;
  TopBar bar;
};

// The real hooks with the output volume recorded.
ControlsHooks recordingVolumes(std::vector<float>* volumes) {
  ControlsHooks hooks = ControlsHooks::real(PlaybackController::instance());
  hooks.setOutputVolume = [volumes](float v) { volumes->push_back(v); };
  return hooks;
}

// The widgets only forward: a click on each reaches the player through the
// controller, and what the player publishes shows on them.
TEST(PlaybackControlsBarTest, ButtonsAndSlidersForwardAndShowThePlayer) {
  boost::shared_ptr<ControlsApp> const app = ControlsApp::install();
  app->setCurrentPlaylist(app->shown, false);
  std::vector<SongEntry> const entries = makeEntries(2);
  app->shownArray->setEntries(entries);
  std::vector<float> volumes;
  {
    ControlledBar controls(app, recordingVolumes(&volumes));
    TopBar& bar = controls.bar;
    ASSERT_TRUE(deliverQueued());
    EXPECT_FALSE(bar.nextButton()->isEnabled());

    QTest::mouseClick(bar.playButton(), Qt::LeftButton);
    ASSERT_TRUE(deliverQueued());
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
    ASSERT_TRUE(deliverQueued());
    EXPECT_EQ(250, bar.positionSlider()->value());
    EXPECT_EQ(3u, calls.size());
    bar.positionSlider()->setValue(500);
    EXPECT_EQ("seek 0.500000", calls.back());

    bar.volumeSlider()->setValue(42);
    ASSERT_FALSE(volumes.empty());
    EXPECT_FLOAT_EQ(0.42f, volumes.back());

    QTest::mouseClick(bar.shuffleButton(), Qt::LeftButton);
    ASSERT_TRUE(deliverQueued());
    EXPECT_TRUE(app->recordingPlayer->shuffle().value());
  }
  IApp::setInstance(boost::shared_ptr<IApp>());
}

// Wheel up over the volume slider raises the volume and over the position
// bar goes forward in the song; wheel down goes the other way.
TEST(PlaybackControlsBarTest, WheelUpRaisesTheVolumeAndSeeksForward) {
  boost::shared_ptr<ControlsApp> const app = ControlsApp::install();
  std::vector<float> volumes;
  {
    ControlledBar controls(app, recordingVolumes(&volumes));
    TopBar& bar = controls.bar;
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
    ASSERT_TRUE(deliverQueued());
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
  {
    ControlledBar controls(app, hooks);
    TopBar& bar = controls.bar;
    ThemedSlider* const slider = bar.positionSlider();
    slider->setMaximumWidth(400);
    slider->resize(400, 20);
    auto at = [](double along) { return QPoint(static_cast<int>(along * 400), 10); };
    std::vector<std::string>& calls = app->recordingPlayer->calls;
    auto report = [&](float ratio) {
      app->recordingPlayer->publishRatio(ratio);
      ASSERT_TRUE(deliverQueued());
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

// A click on the knob itself, off its middle, seeks to the place under the
// pointer: the knob has moved on a little since the place was last clicked,
// or a second click falls beside the first one's knob while that seek is
// still on its way. Each case seeks where a click at the same place seeks
// from afar.
TEST(PlaybackControlsBarTest, AClickOnTheKnobOffItsMiddleSeeksUnderThePointer) {
  boost::shared_ptr<ControlsApp> const app = ControlsApp::install();
  double now = 100.0;
  ControlsHooks hooks = ControlsHooks::real(PlaybackController::instance());
  hooks.setOutputVolume = [](float) {};
  hooks.now = [&now] { return now; };
  {
    ControlledBar controls(app, hooks);
    ThemedSlider* const slider = controls.bar.positionSlider();
    slider->setMaximumWidth(400);
    slider->resize(400, 20);
    std::vector<std::string>& calls = app->recordingPlayer->calls;
    auto report = [&](float ratio) {
      app->recordingPlayer->publishRatio(ratio);
      ASSERT_TRUE(deliverQueued());
    };
    auto at = [](double along) { return QPoint(static_cast<int>(along * 400), 10); };
    // Where a click at `along` seeks to, with the knob far from there.
    auto clickFromAfar = [&](double along) {
      now += 10;
      report(along < 0.5 ? 0.95f : 0.05f);
      QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, at(along));
      return seeks(calls).back();
    };
    // The knob is to the right of the pointer but under it.
    auto knobUnder = [&](double along) { return slider->knobImageRect().contains(QPointF(at(along))); };
    // A click on the knob sends one seek, to the place clicked.
    auto clickOnTheKnobSeeksTo = [&](double along, std::string const& expected) {
      ASSERT_TRUE(knobUnder(along)) << "a case of a click on the knob";
      std::size_t const before = seeks(calls).size();
      QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, at(along));
      ASSERT_EQ(before + 1, seeks(calls).size());
      EXPECT_EQ(expected, seeks(calls).back());
    };

    {
      SCOPED_TRACE("the song played on since the same place was clicked");
      std::string const there = clickFromAfar(0.85);
      double const sought = std::stod(there.substr(5));
      now += 0.3;
      report(static_cast<float>(sought) + 0.008f);
      clickOnTheKnobSeeksTo(0.85, there);
    }
    {
      SCOPED_TRACE("a second click beside the first while its seek is on its way");
      std::string const beside = clickFromAfar(0.51);
      clickFromAfar(0.5);
      clickOnTheKnobSeeksTo(0.51, beside);
    }
    {
      SCOPED_TRACE("a second click far from the first while its seek is on its way");
      std::string const first = clickFromAfar(0.3);
      QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, at(0.7));
      int const last = slider->value();
      // The first seek lands and reports; the knob stays where clicked last.
      report(static_cast<float>(std::stod(first.substr(5))));
      EXPECT_EQ(last, slider->value());
      report(static_cast<float>(last / 1000.0));
      EXPECT_EQ(last, slider->value());
    }
  }
  IApp::setInstance(boost::shared_ptr<IApp>());
}

// A top bar with its search field, following a settings file of its own,
// in the theme a test chooses.
class TopBarTest : public ThemeChoosingTest {
 protected:
  void SetUp() override {
    settingsFile = boost::make_shared<SettingsFilePreferences>(
        folder.filePath("settings.json").toStdString());
    settingsFile->registerDefaults(LinuxApp::registeredDefaults());
    settings = std::make_unique<SettingsObserver>(settingsFile);
    settings->setBool("ShowShareButton", true);
    choose("ThemeCocoa");
  }

  // The bar in a window of its own, as in the main window's top container.
  void makeBar() {
    host = std::make_unique<QWidget>();
    host->resize(1400, 60);
    bar = new TopBar(settings.get(), host.get());
    search = new QLineEdit;
    bar->setSearchField(search);
    bar->resize(1000, TopBarMetrics::kNormalHeight);
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
  }

  static int right(QWidget const* widget) { return widget->x() + widget->width(); }

  // The room the two lines and the slider share: from 5 after the volume
  // control to 61 before the search field, less the elapsed label and the
  // 8 after it.
  int room() const {
    int const start = right(bar->volumeHolder()) + 5;
    int const end = search->x() - 58 - 3;
    return end - start - 8 - bar->songElapsed()->width();
  }

  // Makes the bar as wide as gives that room.
  void resizeForRoom(int wanted) {
    bar->resize(bar->width() + wanted - room(), bar->height());
    ASSERT_EQ(room(), wanted);
  }

  void showLines(std::string const& title, std::string const& artist, std::string const& album) {
    NowPlayingLines lines;
    lines.title = title;
    lines.artist = artist;
    lines.album = album;
    bar->setNowPlayingLines(lines);
  }

  // Every widget the layout places, the share button too.
  std::vector<QRect> places() const {
    std::vector<QRect> out;
    std::vector<QWidget const*> const widgets = {
        bar->prevButton(),     bar->playButton(),     bar->nextButton(),
        bar->songTitle(),      bar->songAlbumArtist(), bar->songElapsed(),
        bar->positionSlider(), bar->songRemaining(),  bar->volumeHolder(),
        search,                bar->shareButton()};
    for (QWidget const* widget : widgets) {
      out.push_back(widget->geometry());
    }
    return out;
  }

  QTemporaryDir folder;
  boost::shared_ptr<SettingsFilePreferences> settingsFile;
  std::unique_ptr<SettingsObserver> settings;
  std::unique_ptr<QWidget> host;
  TopBar* bar = nullptr;
  QLineEdit* search = nullptr;
};

// The text takes its measured width, at least 200; the slider gets what is
// left, 104 to 200; below 104 for the slider the text shrinks, to nothing.
TEST_F(TopBarTest, TheLinesAndTheSliderShareTheRoomBeforeTheSearchField) {
  ASSERT_NO_FATAL_FAILURE(makeBar());
  std::string const longText(80, 'W');
  struct Case {
    char const* name;
    int room;
    std::string title;
    std::string artist;
    int slider;
    int text;
  };
  // The artist line is rich text: measured by its markup it would be far
  // wider than 200 and take the short cases' slider.
  Case const cases[] = {
      {"short texts keep 200, the slider gets 200", 450, "Song", "Artist", 200, 250},
      {"less room: the slider gives way first", 350, "Song", "Artist", 150, 200},
      {"a long title shrinks the slider to 104", 450, longText, "Artist", 104, 346},
      {"a long artist line too", 450, "Song", longText, 104, 346},
      {"a narrow bar keeps the slider at 104", 150, "Song", "Artist", 104, 46},
      {"narrower, the text has no width left", 60, "Song", "Artist", 104, 0},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    showLines(c.title, c.artist, "Album");
    ASSERT_NO_FATAL_FAILURE(resizeForRoom(c.room));
    QWidget const* const title = bar->songTitle();
    QWidget const* const artist = bar->songAlbumArtist();
    QWidget const* const slider = bar->positionSlider();
    EXPECT_EQ(slider->width(), c.slider);
    EXPECT_EQ(title->width(), c.text);
    EXPECT_EQ(artist->width(), c.text);
    EXPECT_EQ(title->x(), right(bar->volumeHolder()) + 5);
    EXPECT_EQ(artist->x(), title->x());
    // The elapsed label, the slider and the remaining label in a row, the
    // last 56 before the search field.
    EXPECT_EQ(right(bar->songElapsed()), slider->x());
    EXPECT_EQ(right(slider), bar->songRemaining()->x());
    EXPECT_EQ(bar->songRemaining()->x(), search->x() - 56);
  }
}

TEST_F(TopBarTest, ThePreviousButtonMovesRightInFullScreenOrTheDarkTheme) {
  ASSERT_NO_FATAL_FAILURE(makeBar());
  struct Case {
    char const* theme;
    bool fullScreen;
    int previousX;
  };
  Case const cases[] = {
      {"ThemeCocoa", false, 46},
      {"ThemeCocoa", true, 61},
      {"ThemeModernDark", false, 61},
      {"ThemeModernDark", true, 61},
      {"ThemeCocoa", false, 46},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.theme) + (c.fullScreen ? ", full screen" : ""));
    choose(c.theme);
    if (c.fullScreen) {
      bar->enterFullScreenLayout();
    } else {
      bar->exitFullScreenLayout();
    }
    EXPECT_EQ(bar->prevButton()->x(), c.previousX);
    EXPECT_EQ(bar->playButton()->x(), c.previousX + 34);
    EXPECT_EQ(bar->nextButton()->x(), c.previousX + 34 + 38);
    // The volume control never sits under the buttons.
    EXPECT_GE(bar->volumeHolder()->x(), right(bar->nextButton()));
  }
}

// As the window does it: the taller bar, then the full-screen places; the
// places back, then the normal height.
TEST_F(TopBarTest, FullScreenShiftsOnceAndLeavingReturnsEveryWidget) {
  ASSERT_NO_FATAL_FAILURE(makeBar());
  showLines("Song", "Artist", "Album");
  std::vector<QRect> const before = places();

  bar->resize(bar->width(), TopBarMetrics::kFullScreenHeight);
  bar->enterFullScreenLayout();
  std::vector<QRect> const once = places();
  bar->enterFullScreenLayout();
  EXPECT_EQ(places(), once) << "a second enter moves nothing";
  EXPECT_TRUE(bar->fullscreened());
  // Everything but the share button (centred on the bar) moves down.
  for (std::size_t i = 0; i + 1 < before.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(once[i].y(), before[i].y() + TopBarMetrics::kFullScreenShift);
  }

  bar->exitFullScreenLayout();
  bar->exitFullScreenLayout();
  bar->resize(bar->width(), TopBarMetrics::kNormalHeight);
  EXPECT_FALSE(bar->fullscreened());
  EXPECT_EQ(places(), before);
}

// "ShowVolume" off: the volume control hides and the lines start 25 after
// the next button; on again: 5 after the volume control. A change made on
// another thread reaches the bar on the GUI thread.
TEST_F(TopBarTest, ShowVolumeHidesTheControlAndMovesTheLines) {
  ASSERT_NO_FATAL_FAILURE(makeBar());
  QWidget* const volume = bar->volumeHolder();
  EXPECT_TRUE(volume->isVisible());
  EXPECT_EQ(bar->songAlbumArtist()->x(), right(volume) + 5);

  QThread* const gui = QThread::currentThread();
  QThread* seen = nullptr;
  settings->observe("ShowVolume", nullptr, [&] { seen = QThread::currentThread(); });
  std::thread writer([&] { settingsFile->setValueForKey("ShowVolume", false); });
  writer.join();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !volume->isVisible(); }, 20000));
  EXPECT_EQ(seen, gui);
  EXPECT_EQ(bar->songAlbumArtist()->x(), right(bar->nextButton()) + 25);
  EXPECT_EQ(bar->songTitle()->x(), bar->songAlbumArtist()->x());

  settings->setBool("ShowVolume", true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return volume->isVisible(); }, 20000));
  EXPECT_EQ(bar->songAlbumArtist()->x(), right(volume) + 5);
}

// Shown, the share button takes 63 points at the bar's right end and sits
// centred 20 points into them; hidden, the search field (and what is laid
// out from it) moves into the room.
TEST_F(TopBarTest, HidingTheShareButtonGivesItsRoomToTheSearchField) {
  ASSERT_NO_FATAL_FAILURE(makeBar());
  int const width = bar->width();
  QWidget* const share = bar->shareButton();
  EXPECT_TRUE(share->isVisible());
  EXPECT_EQ(share->geometry().center().x() + 1, width - 63 + 20);
  int const searchX = search->x();
  int const remainingX = bar->songRemaining()->x();

  settings->setBool("ShowShareButton", false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !share->isVisible(); }, 20000));
  EXPECT_EQ(search->x(), searchX + 63);
  EXPECT_EQ(bar->songRemaining()->x(), remainingX + 63);

  settings->setBool("ShowShareButton", true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return share->isVisible(); }, 20000));
  EXPECT_EQ(search->x(), searchX);
  EXPECT_EQ(share->geometry().center().x() + 1, width - 63 + 20);
}

// Made with both switched off, the bar starts without them and lays out
// for that; switched on, both come back as they would have from the start.
TEST_F(TopBarTest, ABarMadeWithVolumeAndShareSwitchedOffStartsWithout) {
  ASSERT_NO_FATAL_FAILURE(makeBar());
  int const searchX = search->x();
  QRect const volumeShown = bar->volumeHolder()->geometry();
  int const artistShown = bar->songAlbumArtist()->x();

  settings->setBool("ShowVolume", false);
  settings->setBool("ShowShareButton", false);
  ASSERT_NO_FATAL_FAILURE(makeBar());
  EXPECT_FALSE(bar->volumeHolder()->isVisible());
  EXPECT_FALSE(bar->shareButton()->isVisible());
  EXPECT_EQ(bar->songAlbumArtist()->x(), right(bar->nextButton()) + 25);
  EXPECT_EQ(search->x(), searchX + 63);

  settings->setBool("ShowVolume", true);
  settings->setBool("ShowShareButton", true);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return bar->volumeHolder()->isVisible() && bar->shareButton()->isVisible(); }, 20000));
  EXPECT_EQ(bar->volumeHolder()->geometry(), volumeShown);
  EXPECT_EQ(bar->songAlbumArtist()->x(), artistShown);
  EXPECT_EQ(search->x(), searchX);
}

}  // namespace
}  // namespace Tulk

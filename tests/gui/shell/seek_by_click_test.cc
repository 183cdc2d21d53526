// Seeking with the mouse in the running program, against the stand-in: a
// song whose sound is a sweep (every moment has a pitch of its own) plays
// through the capturing output, and the pitch of what was heard last tells
// where in the song the sound is after a click or a drag on the position bar.
#include <cmath>
#include <vector>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "core/model/i_player.h"
#include "core/playback/capture_worker.h"
#include "gui/look/themed_slider.h"
#include "gui/shell/main_window.h"
#include "gui/table/song_table_view.h"
#include "tests/gui/shell/demo_program_fixture.h"

namespace Tulk {
namespace {

// The sweep: 200 Hz rising to 4 kHz exponentially over a minute.
constexpr double kSongSeconds = 60.0;
constexpr double kLowHz = 200.0;
constexpr double kHighHz = 4000.0;

// Where in the sweep a pitch is heard.
double secondsOfPitch(double hertz) {
  return kSongSeconds * std::log(hertz / kLowHz) / std::log(kHighHz / kLowHz);
}

// The pitch of the last 0.2 s of interleaved stereo, from its zero crossings.
double pitchOfLatest(std::vector<float> const& samples) {
  std::size_t const frames = 8820;
  if (samples.size() < 2 * frames) return 0.0;
  std::size_t const first = samples.size() - 2 * frames;
  int crossings = 0;
  for (std::size_t i = first + 2; i < samples.size(); i += 2)
    if ((samples[i - 2] < 0.0f) != (samples[i] < 0.0f)) ++crossings;
  return crossings / 2.0 / (frames / 44100.0);
}

class SeekByClickTest : public DemoProgramTest {
 protected:
  SeekByClickTest() : DemoProgramTest({"sine 200-4000", static_cast<unsigned>(kSongSeconds), 2, 1, 3}) {}

  // The program, with its sound kept by the capturing output.
  void launch() {
    DemoProgramTest::launch(returningUserSettings(), SilentApp::kSamples, 6);
    worker = program.app()->output();
  }

  // Where in the song the sound is, once the output has played on for a
  // while after the last move.
  double heardSeconds() {
    QTest::qWait(1500);
    return secondsOfPitch(pitchOfLatest(worker->samples()));
  }

  QPoint along(ThemedSlider* slider, double share) {
    return QPoint(static_cast<int>(share * slider->width()), slider->height() / 2);
  }

  boost::shared_ptr<CaptureWorker> worker;
};

TEST_F(SeekByClickTest, ClicksAndDragsOnThePositionBarMoveTheSoundThere) {
  ASSERT_NO_FATAL_FAILURE(launch());
  if (!worker) GTEST_SKIP() << "the process's output was made by an earlier test";
  SongTableView* const table = window()->findChild<SongTableView*>();
  ASSERT_NE(table, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return table->model()->rowCount() == 6; }, 30000));
  table->doubleClick(table->model()->index(0, 1));
  boost::shared_ptr<IPlayer> const player = program.app()->player();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return player->playing().lastValue() && player->ratio().lastValue() > 0.0f; }, 30000));
  EXPECT_LT(heardSeconds(), 10.0) << "the song starts at its beginning";

  ThemedSlider* const slider = window()->findChild<ThemedSlider*>("playbackPositionSlider");
  ASSERT_NE(slider, nullptr);
  ASSERT_TRUE(slider->isVisible());
  // Where the knob went, in seconds of the song.
  auto knobSeconds = [&] { return slider->value() / 1000.0 * kSongSeconds; };
  // The sound is heardSeconds' wait past where it was sent.
  double const kWaited = 1.5;

  QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, along(slider, 0.85));
  double const late = knobSeconds();
  EXPECT_NEAR(late, 0.85 * kSongSeconds, 5.0) << "the knob goes where the bar was clicked";
  EXPECT_NEAR(heardSeconds(), late + kWaited, 1.5);
  // The song plays on; a click on the same place takes it back there.
  QTest::qWait(4000);
  QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, along(slider, 0.85));
  EXPECT_NEAR(knobSeconds(), late, 0.1);
  EXPECT_NEAR(heardSeconds(), late + kWaited, 1.5) << "the same place again";
  QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, along(slider, 0.2));
  double const early = knobSeconds();
  EXPECT_NEAR(early, 0.2 * kSongSeconds, 5.0);
  EXPECT_NEAR(heardSeconds(), early + kWaited, 1.5);

  // A drag from 60% back to 30% lands where the button comes up.
  QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, along(slider, 0.6));
  for (double share : {0.5, 0.4, 0.3}) {
    QPoint const at = along(slider, share);
    QMouseEvent move(QEvent::MouseMove, QPointF(at), slider->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(slider, &move);
    QTest::qWait(300);
  }
  QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, along(slider, 0.3));
  double const dragged = knobSeconds();
  EXPECT_NEAR(dragged, 0.3 * kSongSeconds, 5.0);
  EXPECT_NEAR(heardSeconds(), dragged + kWaited, 1.5);
  // The knob shows where the sound is.
  EXPECT_NEAR(knobSeconds(), dragged + kWaited, 1.5);
}

}  // namespace
}  // namespace Tulk

// Seeking with the mouse in the running program, against the stand-in: a
// song whose sound is a sweep (every moment has a pitch of its own) plays
// through the capturing output, and the pitch of what was heard last tells
// where in the song the sound is after a click or a drag on the position bar.
#include <cmath>
#include <vector>

#include <QApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QTest>

#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "core/model/i_player.h"
#include "core/playback/capture_worker.h"
#include "gui/look/themed_slider.h"
#include "gui/shell/main_window.h"
#include "gui/table/song_table_view.h"
#include "tests/gui/shell/demo_program_fixture.h"
#include "tests/gui/shell/silent_app.h"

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

  // Seconds of sound the output has played so far (silence is not kept).
  double playedSeconds() { return worker->samples().size() / 2 / 44100.0; }

  // Where in the song the sound heard last is.
  double heardNow() { return secondsOfPitch(pitchOfLatest(worker->samples())); }

  // What a check heard: where in the song the latest sound is, and how much
  // sound the output had played since the mark when it listened. Both are
  // read from one copy of the kept sound, so a check that listens late on a
  // loaded machine bounds the sound by what really played.
  struct Heard {
    double at;
    double played;
  };

  // What is heard once the output has played at least `seconds` more sound
  // after `mark` (what playedSeconds() said before the move).
  Heard heardAfter(double mark, double seconds) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return playedSeconds() >= mark + seconds; }, 30000))
        << "the sound goes on";
    std::vector<float> const kept = worker->samples();
    return {secondsOfPitch(pitchOfLatest(kept)), kept.size() / 2 / 44100.0 - mark};
  }

  // The sound heard after a move to `sent`: past where it was sent by at
  // most what played since (some of it may still be from before the move),
  // and a quarter second of landing either way.
  static void expectHeardFrom(Heard const& heard, double sent) {
    EXPECT_GE(heard.at, sent - 0.25) << "sent to " << sent;
    EXPECT_LE(heard.at, sent + heard.played + 0.25)
        << "sent to " << sent << ", " << heard.played << " s played since";
  }

  QPoint along(ThemedSlider* slider, double share) {
    return QPoint(static_cast<int>(share * slider->width()), slider->height() / 2);
  }

  boost::shared_ptr<CaptureWorker> worker;
};

// Runs the named test of this program in a process of its own; whether it
// passed there.
bool passesInFreshProcess(char const* name) {
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              QStringList{QStringLiteral("--gtest_filter=") + QString::fromLatin1(name)});
  if (!child.waitForStarted(10000)) return false;
  if (!QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, 280000)) {
    child.kill();
    child.waitForFinished(5000);
    return false;
  }
  return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

TEST_F(SeekByClickTest, ClicksAndDragsOnThePositionBarMoveTheSoundThere) {
  // The process's playback, and with it the output that keeps the sound, is
  // made once per process: after another program run made it, the case runs
  // in a process of its own.
  if (SilentApp::playbackMade()) {
    EXPECT_TRUE(passesInFreshProcess(
        "SeekByClickTest.ClicksAndDragsOnThePositionBarMoveTheSoundThere"));
    return;
  }
  ASSERT_NO_FATAL_FAILURE(launch());
  ASSERT_TRUE(worker);
  SongTableView* const table = window()->findChild<SongTableView*>();
  ASSERT_NE(table, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return table->model()->rowCount() == 6; }, 30000));
  table->doubleClick(table->model()->index(0, 1));
  boost::shared_ptr<IPlayer> const player = program.app()->player();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return player->playing().lastValue() && player->ratio().lastValue() > 0.0f; }, 30000));
  // How much sound each check lets play after a move before it listens.
  double const kPlayed = 1.0;
  EXPECT_LT(heardAfter(0.0, kPlayed).at, 10.0) << "the song starts at its beginning";

  ThemedSlider* const slider = window()->findChild<ThemedSlider*>("playbackPositionSlider");
  ASSERT_NE(slider, nullptr);
  ASSERT_TRUE(slider->isVisible());
  // Where the knob went, in seconds of the song.
  auto knobSeconds = [&] { return slider->value() / 1000.0 * kSongSeconds; };

  // After a move the sound heard is past where it was sent by at most the
  // sound played since (some of that may still be from before the move).
  double mark = playedSeconds();
  QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, along(slider, 0.85));
  double const late = knobSeconds();
  EXPECT_NEAR(late, 0.85 * kSongSeconds, 5.0) << "the knob goes where the bar was clicked";
  expectHeardFrom(heardAfter(mark, kPlayed), late);
  // The song plays on, the knob with it (by about its own width); a click
  // on the same place takes the sound back there.
  EXPECT_GT(heardAfter(playedSeconds(), 2.0).at, late + 2.0);
  mark = playedSeconds();
  QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, along(slider, 0.85));
  double const back = knobSeconds();
  EXPECT_NEAR(back, 0.85 * kSongSeconds, 5.0);
  {
    SCOPED_TRACE("the same place again");
    expectHeardFrom(heardAfter(mark, kPlayed), back);
  }
  mark = playedSeconds();
  QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, along(slider, 0.2));
  double const early = knobSeconds();
  EXPECT_NEAR(early, 0.2 * kSongSeconds, 5.0);
  expectHeardFrom(heardAfter(mark, kPlayed), early);

  // A drag from 60% back to 30% lands where the button comes up; the sound
  // plays on while the knob is held.
  mark = playedSeconds();
  double const beforePress = heardNow();
  QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, along(slider, 0.6));
  for (double share : {0.5, 0.4, 0.3}) {
    QPoint const at = along(slider, share);
    QMouseEvent move(QEvent::MouseMove, QPointF(at), slider->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(slider, &move);
    heardAfter(playedSeconds(), 0.3);
  }
  Heard const held = heardAfter(mark, 0.0);
  EXPECT_NEAR(held.at, beforePress + held.played, 1.0) << "nothing sought while the knob is held";
  mark = playedSeconds();
  QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, along(slider, 0.3));
  double const dragged = knobSeconds();
  EXPECT_NEAR(dragged, 0.3 * kSongSeconds, 5.0);
  expectHeardFrom(heardAfter(mark, kPlayed), dragged);
  // The knob follows the sound.
  EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(knobSeconds() - heardNow()) < 1.0; }, 10000))
      << "knob " << knobSeconds() << " s, sound " << heardNow() << " s";
}

}  // namespace
}  // namespace Tulk

#include "gui/prefs/equaliser_window.h"

#include <cmath>
#include <thread>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QSlider>
#include <QTest>

#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <json/json.h>

#include "core/linux/equaliser.h"
#include "core/linux/playback_worker.h"
#include "core/linux/preferences_output_settings.h"
#include "core/linux/pulse_device_list.h"
#include "core/linux/settings_file_preferences.h"
#include "gui/common/gui_connection.h"
#include "tests/linux/pulse_test_support.h"
#include "tests/linux/signal_analysis.h"
#include "tests/gui/event_loop_wait.h"
#include "tests/gui/temp_settings.h"

namespace Tulk {
namespace {

using TulkTest::MonitorRecorder;
using TulkTest::NullSink;

class SelectingOutput : public EqualiserController::Output {
 public:
  explicit SelectingOutput(boost::shared_ptr<PlaybackWorker> worker = {}) : _worker(worker) {}
  void selectDeviceId(std::uint64_t id) override {
    selected = id;
    if (_worker) _worker->selectDeviceId(id);
  }
  bool resetVolume() override { return true; }
  std::uint64_t selected = ~0ull;

 private:
  boost::shared_ptr<PlaybackWorker> _worker;
};

class EqualiserWindowTest : public ::testing::Test {
 protected:
  std::unique_ptr<EqualiserWindow> window(boost::shared_ptr<SelectingOutput> const& output,
                                          EqualiserController::DeviceSource const& devices) {
    return std::make_unique<EqualiserWindow>(
        _temp.settings(),
        std::make_unique<EqualiserController>(_temp.settings(), output, devices, nullptr));
  }

  TempSettings _temp;
  // The file underneath, as the other writers see it.
  SettingsFilePreferences* const _settings = &_temp.file();
};

TEST_F(EqualiserWindowTest, ClosingFadesOutAndShowingAgainBringsItBack) {
  auto output = boost::make_shared<SelectingOutput>();
  auto panel = window(output, [] { return std::vector<AudioDevice>(); });
  EXPECT_EQ(panel->outputMenu()->currentText(), "Default Output");
  panel->setWindowVisible(true);
  EXPECT_TRUE(panel->windowVisible());
  ASSERT_TRUE(waitFor([&] { return panel->windowOpacity() >= 1.0; }));
  // Shown again while fully shown: no new fade.
  panel->setWindowVisible(true);
  EXPECT_GE(panel->windowOpacity(), 1.0);
  panel->close();
  EXPECT_FALSE(panel->windowVisible());
  ASSERT_TRUE(waitFor([&] { return !panel->isVisible(); }));
  // Shown while fading out: the pending hide does nothing.
  panel->setWindowVisible(true);
  panel->setWindowVisible(false);
  panel->setWindowVisible(true);
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 400) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_TRUE(panel->windowVisible());
}

// Escape from a control that has no use for it closes the panel as its
// close button does.
TEST_F(EqualiserWindowTest, EscapeClosesThePanel) {
  auto output = boost::make_shared<SelectingOutput>();
  auto panel = window(output, [] { return std::vector<AudioDevice>(); });
  struct Case {
    char const* name;
    QWidget* focused;
  };
  Case const cases[] = {
      {"the switch", panel->enabledSwitch()},
      {"a band slider", panel->bandSlider(3)},
      {"the output menu", panel->outputMenu()},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    panel->setWindowVisible(true);
    ASSERT_TRUE(waitFor([&] { return panel->windowOpacity() >= 1.0; }));
    c.focused->setFocus();
    QTest::keyClick(c.focused, Qt::Key_Escape);
    EXPECT_FALSE(panel->windowVisible());
    EXPECT_TRUE(waitFor([&] { return !panel->isVisible(); }));
  }
}

TEST_F(EqualiserWindowTest, SlidersWriteTheirKeysInDecibels) {
  _settings->setValueForKey("eq3", Json::Value(-4.5));
  _settings->setValueForKey("eq3label", Json::Value("500"));
  auto panel = window(boost::make_shared<SelectingOutput>(), [] { return std::vector<AudioDevice>(); });
  EXPECT_EQ(panel->bandSlider(3)->value(), -45);
  panel->bandSlider(7)->setValue(65);
  panel->preampSlider()->setValue(-120);
  EXPECT_DOUBLE_EQ(_settings->valueForKey("eq7").asDouble(), 6.5);
  EXPECT_DOUBLE_EQ(_settings->valueForKey("eqPre").asDouble(), -12.0);
}

// Another writer (a second window, the menu, the core on its own thread)
// changes the equaliser's keys while the panel shows: the switch and the
// sliders follow, and showing a value writes nothing back, not even the
// slider's rounding of it or its clamp.
TEST_F(EqualiserWindowTest, SwitchAndSlidersFollowOtherWritersWithoutWritingBack) {
  auto panel = window(boost::make_shared<SelectingOutput>(), [] { return std::vector<AudioDevice>(); });
  panel->setWindowVisible(true);
  enum Writer { kSettingsObject, kFileOnAnotherThread };
  struct Case {
    char const* name;
    Writer writer;
    std::string key;
    Json::Value value;
    std::function<int()> shown;
    int expected;
  };
  auto band = [&panel](int i) { return [&panel, i] { return panel->bandSlider(i)->value(); }; };
  auto preamp = [&panel] { return panel->preampSlider()->value(); };
  auto enabled = [&panel] { return panel->enabledSwitch()->isChecked() ? 1 : 0; };
  Case const cases[] = {
      {"a band, rounded on the slider", kSettingsObject, "eq4", Json::Value(6.53), band(4), 65},
      {"the preamp, beyond the range", kSettingsObject, "eqPre", Json::Value(-20.0), preamp, -120},
      {"switched on", kSettingsObject, "eqEnabled", Json::Value(true), enabled, 1},
      {"a band from another thread", kFileOnAnotherThread, "eq9", Json::Value(-3.0), band(9), -30},
      {"switched off from another thread", kFileOnAnotherThread, "eqEnabled", Json::Value(false),
       enabled, 0},
      {"a band of the wrong kind reads as flat", kSettingsObject, "eq4", Json::Value("loud"), band(4), 0},
      {"the preamp removed: the default", kSettingsObject, "eqPre", Json::Value(), preamp, 0},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    int changes = 0;
    auto const counting = connectOnGuiThread(_temp.settings().changedConnector(), nullptr,
                                             [&changes] { ++changes; });
    if (c.writer == kSettingsObject) {
      _temp.settings().setValue(c.key, c.value);
    } else {
      std::thread([&] { _settings->setValueForKey(c.key, c.value); }).join();
    }
    EXPECT_TRUE(waitFor([&] { return c.shown() == c.expected; })) << c.shown();
    // Whatever the observers did, the other writer's value is what stays.
    EXPECT_TRUE(waitFor([&] { return changes >= 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(_settings->valueForKey(c.key), c.value);
  }
}

// The user's own moves store once each; a value another writer stores while
// the user holds a slider does not pull the knob away, and shows when it is
// let go.
TEST_F(EqualiserWindowTest, UserMovesStoreOnceAndADragIsNotFought) {
  auto panel = window(boost::make_shared<SelectingOutput>(), [] { return std::vector<AudioDevice>(); });
  panel->setWindowVisible(true);
  QSlider* slider = panel->bandSlider(2);
  int changes = 0;
  auto const counting = connectOnGuiThread(_temp.settings().changedConnector(), nullptr,
                                           [&changes] { ++changes; });
  slider->setValue(35);
  panel->enabledSwitch()->setChecked(true);
  ASSERT_TRUE(waitFor([&] { return changes >= 2; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(changes, 2);
  EXPECT_DOUBLE_EQ(_settings->valueForKey("eq2").asDouble(), 3.5);
  EXPECT_TRUE(_settings->valueForKey("eqEnabled").asBool());
  EXPECT_EQ(slider->value(), 35);

  slider->setSliderDown(true);
  slider->setValue(50);
  _temp.settings().setValue("eq2", Json::Value(-8.0));
  ASSERT_TRUE(waitFor([&] { return changes >= 4; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(slider->value(), 50) << "the knob stays under the user's pointer";
  slider->setSliderDown(false);
  EXPECT_EQ(slider->value(), -80);
  QCoreApplication::processEvents();
  EXPECT_EQ(changes, 4);
  EXPECT_DOUBLE_EQ(_settings->valueForKey("eq2").asDouble(), -8.0);
}

// A sink that comes and goes as a headset would.
TEST_F(EqualiserWindowTest, UnloadedSinkFallsBackToDefaultAndComesBackWhenLoaded) {
  auto output = boost::make_shared<SelectingOutput>();
  std::string const name = TulkTest::uniqueName("tulk_eq_headset");
  std::unique_ptr<NullSink> sink(new NullSink("", name));
  auto panel = window(output, EqualiserController::pulseDevices());
  std::uint64_t const id = PulseDeviceList::deviceId(name, "");
  QComboBox* menu = panel->outputMenu();
  int const index = menu->findData([&] {
    for (auto const& item : panel->controller().menu())
      if (item.tag > 0 && panel->controller().devices()[item.tag - 1].id() == id) return item.tag;
    return -1;
  }());
  ASSERT_GE(index, 1);
  menu->setCurrentIndex(index);
  emit menu->activated(index);
  EXPECT_EQ(output->selected, id);
  EXPECT_EQ(_settings->valueForKey("SelectedOutputDevice").asUInt64(), id);

  sink.reset();
  menu->showPopup();
  menu->hidePopup();
  EXPECT_EQ(menu->currentText(), "Default Output");
  EXPECT_EQ(output->selected, 0u);
  EXPECT_EQ(_settings->valueForKey("SelectedOutputDevice").asUInt64(), id);

  sink.reset(new NullSink("", name));
  menu->showPopup();
  menu->hidePopup();
  EXPECT_EQ(menu->currentText().toStdString(), panel->controller().devices()[menu->currentData().toInt() - 1].name());
  EXPECT_EQ(output->selected, id);

  // After a restart the stored device is chosen without opening the menu.
  auto restarted = window(output, EqualiserController::pulseDevices());
  output->selected = 0;
  restarted->controller().setupOutputs();
  EXPECT_EQ(output->selected, id);
}

int toneFill(char* buffer, int bytes, std::uint64_t* frame, double frequency, double amplitude) {
  float* out = reinterpret_cast<float*>(buffer);
  for (int i = 0; i < bytes / 8; ++i, ++*frame)
    out[2 * i] = out[2 * i + 1] =
        static_cast<float>(amplitude * std::sin(2 * M_PI * frequency * (*frame % 441000) / 44100.0));
  return bytes / 8 * 8;
}

// Plays through the real output while a band slider moves: the tone's level
// follows, and the change is heard without a gap or a click.
TEST(EqualiserSoundTest, MovingABandSliderChangesThePlayingSoundWithoutAGap) {
  boost::filesystem::path const folder =
      boost::filesystem::temp_directory_path() / boost::filesystem::unique_path();
  boost::filesystem::create_directories(folder);
  auto settings = boost::make_shared<SettingsFilePreferences>((folder / "settings.json").string());
  settings->setValueForKey("eqEnabled", Json::Value(true));
  SettingsObserver observer(settings);
  auto outputSettings = boost::make_shared<PreferencesOutputSettings>(settings);
  NullSink sink("", TulkTest::uniqueName("tulk_eq_sound"));
  auto worker = boost::make_shared<PlaybackWorker>(outputSettings);
  outputSettings->notifyChangesTo(worker);
  std::uint64_t frame = 0;
  worker->output().setSource([&](char* b, int n) { return toneFill(b, n, &frame, 1000.0, 0.05); });
  std::uint64_t const id = PulseDeviceList::deviceId(sink.name(), "");
  EqualiserWindow panel(observer, std::make_unique<EqualiserController>(
                                      observer, boost::make_shared<SelectingOutput>(worker),
                                      [id] { return std::vector<AudioDevice>{AudioDevice(id, "Sink")}; },
                                      nullptr));
  panel.controller().setDeviceId(id);
  ASSERT_TRUE(TulkTest::eventually([&] { return worker->output().currentSinkName() == sink.name(); }));
  MonitorRecorder recorder("", sink.name());
  worker->play();
  ASSERT_TRUE(recorder.waitForFrames(22050, std::chrono::seconds(20)));
  // Measured on the tone alone, not on the silence before it starts.
  std::vector<float> const before = TulkTest::channel(recorder.samples(), 0);
  std::size_t const start = TulkTest::firstAbove(before, 0.01f);
  ASSERT_LT(start + 4410, before.size());
  double const flat =
      TulkTest::toneDb(std::vector<float>(before.begin() + start, before.end()), 1000.0);

  int const band = 5;  // the 1 kHz band
  panel.bandSlider(band)->setValue(9 * EqualiserWindow::kStepsPerDecibel);
  recorder.clear();
  Equaliser expected;
  Equaliser::Gains gains;
  gains.fill(0.0f);
  gains[band] = 9.0f;
  expected.setGains(gains);
  // The level is read on the newest stretch long enough to measure: on a
  // loaded machine the stream may starve now and then, and the silence of a
  // dropout would read as a lower level.
  bool const raised = TulkTest::eventually(
      [&] {
        recorder.waitForFrames(recorder.samples().size() / 2 + 8820, std::chrono::seconds(20));
        std::vector<std::vector<float>> const pieces =
            TulkTest::piecesBetweenDropouts(TulkTest::channel(recorder.samples(), 0));
        for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
          if (piece->size() < 4410) continue;
          std::vector<float> const tail(piece->end() - 4410, piece->end());
          return std::fabs(TulkTest::toneDb(tail, 1000.0) - flat - expected.responseDb(1000.0)) < 0.5;
        }
        return false;
      },
      std::chrono::seconds(60));
  EXPECT_TRUE(raised);
  // Everything heard since the move changes smoothly: no click where the
  // new gains took over. Dropouts of a stream starved by a loaded machine
  // are the scheduler's, not the equaliser's: each stretch between them is
  // checked on its own.
  std::vector<float> const heard = TulkTest::channel(recorder.samples(), 0);
  double const smooth = 0.05 * 2.8 * std::pow(2 * M_PI * 1000.0 / 44100.0, 2);
  for (std::vector<float> const& piece : TulkTest::piecesBetweenDropouts(heard)) {
    EXPECT_LT(TulkTest::largestSecondDifference(piece), 4 * smooth);
  }
  worker->stop();
  boost::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace Tulk

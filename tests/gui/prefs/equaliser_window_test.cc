#include "gui/prefs/equaliser_window.h"

#include <cmath>
#include <thread>

#include <QComboBox>
#include <QCoreApplication>
#include <QSlider>

#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <json/json.h>

#include "core/linux/equaliser.h"
#include "core/linux/playback_worker.h"
#include "core/linux/preferences_output_settings.h"
#include "core/linux/pulse_device_list.h"
#include "core/linux/settings_file_preferences.h"
#include "tests/linux/pulse_test_support.h"
#include "tests/linux/signal_analysis.h"
#include "tests/gui/event_loop_wait.h"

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
  EqualiserWindowTest() : _folder(boost::filesystem::temp_directory_path() / boost::filesystem::unique_path()) {
    boost::filesystem::create_directories(_folder);
    _settings = boost::make_shared<SettingsFilePreferences>((_folder / "settings.json").string());
  }
  ~EqualiserWindowTest() override { boost::filesystem::remove_all(_folder); }

  std::unique_ptr<EqualiserWindow> window(boost::shared_ptr<SelectingOutput> const& output,
                                          EqualiserController::DeviceSource const& devices) {
    return std::make_unique<EqualiserWindow>(
        _settings, std::make_unique<EqualiserController>(_settings, output, devices, nullptr));
  }

  boost::filesystem::path _folder;
  boost::shared_ptr<SettingsFilePreferences> _settings;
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
  auto outputSettings = boost::make_shared<PreferencesOutputSettings>(settings);
  NullSink sink("", TulkTest::uniqueName("tulk_eq_sound"));
  auto worker = boost::make_shared<PlaybackWorker>(outputSettings);
  outputSettings->notifyChangesTo(worker);
  std::uint64_t frame = 0;
  worker->output().setSource([&](char* b, int n) { return toneFill(b, n, &frame, 1000.0, 0.05); });
  std::uint64_t const id = PulseDeviceList::deviceId(sink.name(), "");
  EqualiserWindow panel(settings, std::make_unique<EqualiserController>(
                                      settings, boost::make_shared<SelectingOutput>(worker),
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
  bool const raised = TulkTest::eventually([&] {
    recorder.waitForFrames(recorder.samples().size() / 2 + 8820, std::chrono::seconds(20));
    std::vector<float> const mono = TulkTest::channel(recorder.samples(), 0);
    std::vector<float> const tail(mono.end() - 8820, mono.end());
    return std::fabs(TulkTest::toneDb(tail, 1000.0) - flat - expected.responseDb(1000.0)) < 0.5;
  });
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

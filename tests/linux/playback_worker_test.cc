#include "core/linux/playback_worker.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "core/base/main_queue.h"
#include "core/linux/playback_ui_bridge.h"
#include "core/linux/preferences_output_settings.h"
#include "core/linux/settings_file_preferences.h"
#include "core/linux/pulse_device_list.h"
#include "core/model/song.h"
#include "core/playback/i_playback_data.h"
#include "core/playback/playback_controller.h"
#include "core/playback/playback_controller_delegate.h"
#include "tests/linux/pulse_test_support.h"
#include "tests/linux/signal_analysis.h"

namespace Tulk {
namespace {

using namespace TulkTest;

class MemorySettings : public IOutputSettings {
 public:
  bool boolForKey(std::string const& key) const override { return floatForKey(key) != 0; }
  float floatForKey(std::string const& key) const override {
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _numbers.find(key);
    return it == _numbers.end() ? 0.0f : it->second;
  }
  void setStringForKey(std::string const& key, std::string const& value) override {
    std::lock_guard<std::mutex> lock(_mutex);
    _strings[key] = value;
  }
  void set(std::string const& key, float value) {
    std::lock_guard<std::mutex> lock(_mutex);
    _numbers[key] = value;
  }
  std::string string(std::string const& key) {
    std::lock_guard<std::mutex> lock(_mutex);
    return _strings[key];
  }

 private:
  mutable std::mutex _mutex;
  std::map<std::string, float> _numbers;
  std::map<std::string, std::string> _strings;
};

class RecordingBridge : public IPlaybackUiBridge {
 public:
  void setVolumeSlider(float value) override { _slider = value; }
  void playTimePassed(float seconds) override { _listened = _listened + seconds; }
  std::atomic<float> _slider{-1.0f};
  std::atomic<float> _listened{0.0f};
};

// Everything of a file, present at once.
class CompleteData : public IPlaybackData {
 public:
  explicit CompleteData(std::string bytes) : _bytes(std::move(bytes)) {}
  int availableFrom(int offset) override {
    return offset < size() ? size() - std::max(offset, 0) : 0;
  }
  void access(int offset, boost::function<void(char const*, int)> const& reader) override {
    offset = std::min(std::max(offset, 0), size());
    reader(_bytes.data() + offset, size() - offset);
  }
  int totalSize() override { return size(); }
  bool isFinished() override { return true; }
  int hasFailed() override { return 0; }
  int status() override { return 0; }
  void seek(int) override {}

 private:
  int size() const { return static_cast<int>(_bytes.size()); }
  std::string const _bytes;
};

class ClipSong : public ISong {
 public:
  ClipSong(std::string const& bytes, unsigned durationMillis)
      : _data(new CompleteData(bytes)), _durationMillis(durationMillis) {}
  void setString(std::string const&, std::string const&) override {}
  std::string id() const override { return "clip"; }
  std::string stringForKey(std::string const&) const override { return std::string(); }
  uint64_t uintForKey(std::string const& key) const override {
    return key == "durationMillis" ? _durationMillis : 0;
  }
  float floatForKey(std::string const&) const override { return 0; }
  void setUint(std::string const&, unsigned long long const&) override {}
  void setFloat(std::string const&, float const&) override {}
  void save() override {}
  boost::shared_ptr<ISession> session() const override { return boost::shared_ptr<ISession>(); }
  boost::shared_ptr<IPlaybackData> playbackData() const override { return _data; }

 private:
  boost::shared_ptr<IPlaybackData> _data;
  unsigned _durationMillis;
};

class FinishedCounter : public PlaybackControllerDelegate {
 public:
  void elapsedChanged(float) override {}
  void remainingChanged(float) override {}
  void progressChanged(float) override {}
  void itemFinished(boost::shared_ptr<ISong> const&) override { ++finished; }
  std::atomic<int> finished{0};
};

// A 1 kHz sine at half scale, encoded to MP3 with sox and lame.
std::string sineMp3(double seconds) {
  char folder[] = "/tmp/tulk-clip.XXXXXX";
  if (!mkdtemp(folder)) return std::string();
  std::string base = std::string(folder) + "/sine";
  std::ostringstream command;
  command << "sox -D -n -r 44100 -c 2 -b 16 " << base << ".wav synth " << seconds
          << " sine 1000 vol 0.5 && lame --quiet -b 256 " << base << ".wav " << base << ".mp3";
  std::string bytes;
  if (std::system(command.str().c_str()) == 0) {
    std::ifstream file(base + ".mp3", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  std::system(("rm -rf " + std::string(folder)).c_str());
  return bytes;
}

int toneFill(char* buffer, int bytes, std::uint64_t* frame, double frequency, double amplitude) {
  float* out = reinterpret_cast<float*>(buffer);
  for (int i = 0; i < bytes / 8; ++i, ++*frame)
    out[2 * i] = out[2 * i + 1] =
        static_cast<float>(amplitude * std::sin(2 * M_PI * frequency * (*frame % 441000) / kRate));
  return bytes / 8 * 8;
}

// The level of the 1 kHz tone played once a change has taken effect. What
// the server still held from before the change (its buffer and the fade,
// well under a second) is skipped in recorded audio rather than waited out
// in wall-clock time, and dropouts of a starved stream are left out: the
// level comes from the longest stretch played without one, up to half a
// second. NaN when no stretch of a quarter second came.
double steadyLevel(MonitorRecorder& recorder) {
  std::size_t const skip = 22050, wanted = 22050, enough = 11025;
  recorder.clear();
  std::vector<float> longest;
  for (std::size_t frames = skip + wanted; frames <= skip + 8 * wanted; frames += wanted) {
    if (!recorder.waitForFrames(frames, std::chrono::seconds(20))) break;
    std::vector<float> left = channel(recorder.samples(), 0);
    left.erase(left.begin(), left.begin() + skip);
    for (std::vector<float>& piece : piecesBetweenDropouts(left)) {
      if (piece.size() > longest.size()) longest.swap(piece);
    }
    if (longest.size() >= wanted) break;
  }
  if (longest.size() < enough) return NAN;
  if (longest.size() > wanted) longest.resize(wanted);
  return toneDb(longest, 1000.0);
}

TEST(PlaybackWorkerTest, WritesBandLabelsAndAppliesGainsPlusPreamp) {
  NullSink sink("", uniqueName("tulk_worker_eq"));
  boost::shared_ptr<MemorySettings> settings(new MemorySettings);
  PlaybackWorker worker(settings);
  EXPECT_EQ("32", settings->string("eq0label"));
  EXPECT_EQ("500", settings->string("eq4label"));
  EXPECT_EQ("1K", settings->string("eq5label"));
  EXPECT_EQ("16K", settings->string("eq9label"));

  std::uint64_t frame = 0;
  worker.output().setSource([&](char* b, int n) { return toneFill(b, n, &frame, 1000.0, 0.05); });
  worker.selectDeviceId(PulseDeviceList::deviceId(sink.name(), ""));
  ASSERT_TRUE(eventually([&] { return worker.output().currentSinkName() == sink.name(); }));
  MonitorRecorder recorder("", sink.name());
  worker.play();
  ASSERT_TRUE(recorder.waitForFrames(8820, std::chrono::seconds(20)));

  struct Step {
    char const* what;
    bool enabled;
    float band5;
    float preamp;
  } const steps[] = {
      {"off", false, 0.0f, 0.0f},
      {"band and preamp", true, 6.0f, 6.0f},
      {"preamp only", true, 0.0f, -6.0f},
      {"off again", false, 6.0f, 6.0f},
  };
  double reference = 0;
  for (Step const& step : steps) {
    settings->set("eqEnabled", step.enabled ? 1.0f : 0.0f);
    settings->set("eq5", step.band5);
    settings->set("eqPre", step.preamp);
    // Any change of the preferences comes here, on the thread that made it.
    std::thread changer([&] { worker.settingsChanged(); });
    changer.join();
    double level = steadyLevel(recorder);
    ASSERT_FALSE(std::isnan(level)) << step.what << ": no steady stretch of sound";
    if (&step == steps) reference = level;
    // The preamp goes into every band, the band's own gain on top.
    Equaliser expected;
    Equaliser::Gains gains;
    gains.fill(step.enabled ? step.preamp : 0.0f);
    if (step.enabled) gains[5] += step.band5;
    expected.setGains(gains);
    EXPECT_NEAR(expected.responseDb(1000.0), level - reference, 0.5) << step.what;
  }
  worker.stop();
}

TEST(PlaybackWorkerTest, EqualiserFollowsTheSettingsFile) {
  char folder[] = "/tmp/tulk-settings.XXXXXX";
  ASSERT_TRUE(mkdtemp(folder));
  boost::shared_ptr<SettingsFilePreferences> preferences(
      new SettingsFilePreferences(std::string(folder) + "/settings.json"));
  preferences->setValueForKey("eq5", Json::Value(9.0));
  preferences->setValueForKey("eqPre", Json::Value("not a number"));
  boost::shared_ptr<PreferencesOutputSettings> settings(new PreferencesOutputSettings(preferences));
  NullSink sink("", uniqueName("tulk_worker_file"));
  boost::shared_ptr<PlaybackWorker> worker(new PlaybackWorker(settings));
  settings->notifyChangesTo(worker);
  EXPECT_EQ("1K", preferences->valueForKey("eq5label").asString());

  std::uint64_t frame = 0;
  worker->output().setSource([&](char* b, int n) { return toneFill(b, n, &frame, 1000.0, 0.05); });
  worker->selectDeviceId(PulseDeviceList::deviceId(sink.name(), ""));
  ASSERT_TRUE(eventually([&] { return worker->output().currentSinkName() == sink.name(); }));
  MonitorRecorder recorder("", sink.name());
  worker->play();
  // Measured on the tone alone, not on the silence before it starts.
  double const off = steadyLevel(recorder);
  ASSERT_FALSE(std::isnan(off)) << "no steady stretch of sound";

  // Switching on in the preferences, from any thread, reaches the output.
  std::thread([&] { preferences->setIntegerForKey("eqEnabled", 1); }).join();
  Equaliser expected;
  Equaliser::Gains gains;
  gains.fill(0.0f);
  gains[5] = 9.0f;
  expected.setGains(gains);
  bool raised = eventually([&] {
    recorder.clear();
    recorder.waitForFrames(8820, std::chrono::seconds(20));
    return std::fabs(toneDb(channel(recorder.samples(), 0), 1000.0) - off -
                     expected.responseDb(1000.0)) < 0.5;
  });
  EXPECT_TRUE(raised);
  worker->stop();
  std::system(("rm -rf " + std::string(folder)).c_str());
}

TEST(PlaybackWorkerTest, VolumeReachesTheSliderAndListenedTimeTheLastFmController) {
  NullSink sink("", uniqueName("tulk_worker_volume"));
  boost::shared_ptr<RecordingBridge> bridge(new RecordingBridge);
  PlaybackWorker worker;
  worker.selectDeviceId(PulseDeviceList::deviceId(sink.name(), ""));
  ASSERT_TRUE(eventually([&] { return worker.output().currentSinkName() == sink.name(); }));

  // Without a bridge nothing is told, and nothing breaks.
  PlaybackUiBridge::install(boost::shared_ptr<IPlaybackUiBridge>());
  EXPECT_TRUE(worker.resetVolume());
  reportPlayTimePassed(1.0f);

  PlaybackUiBridge::install(bridge);
  pactl("", "set-sink-volume " + sink.name() + " 40%");
  EXPECT_TRUE(worker.resetVolume());
  EXPECT_NEAR(40.0f, bridge->_slider.load(), 0.5f);

  std::thread reporter([] {
    reportPlayTimePassed(0.25f);
    reportPlayTimePassed(0.5f);
  });
  reporter.join();
  EXPECT_FLOAT_EQ(0.75f, bridge->_listened.load());
  PlaybackUiBridge::install(boost::shared_ptr<IPlaybackUiBridge>());
}

TEST(PlaybackWorkerTest, SongPlayedByTheControllerIsHeardToItsEnd) {
  double const kSeconds = 2.0;
  std::string mp3 = sineMp3(kSeconds);
  ASSERT_FALSE(mp3.empty()) << "sox and lame make the test's song";
  NullSink sink("", uniqueName("tulk_worker_song"));
  boost::shared_ptr<PlaybackWorker> worker(new PlaybackWorker);
  worker->selectDeviceId(PulseDeviceList::deviceId(sink.name(), ""));
  ASSERT_TRUE(eventually([&] { return worker->output().currentSinkName() == sink.name(); }));
  boost::shared_ptr<PlaybackController> controller = PlaybackController::create(worker);
  boost::shared_ptr<FinishedCounter> delegate(new FinishedCounter);
  controller->setDelegate(delegate);
  MonitorRecorder recorder("", sink.name());

  controller->play(boost::shared_ptr<ISong>(new ClipSong(mp3, kSeconds * 1000)));
  ASSERT_TRUE(Base::MainQueue::runUntil([&] { return delegate->finished == 1; },
                                        std::chrono::seconds(30)));
  // Nothing follows: the output stops once the end has played out.
  ASSERT_TRUE(eventually([&] { return !worker->output().isPlaying(); }));
  // The recorder lags its sink (longer on a busy machine): read it once it
  // holds the song's length of sound and a tenth of a second of silence
  // after it (a dropout alone is not the end).
  std::vector<float> left;
  eventually([&] {
    left = channel(recorder.samples(), 0);
    std::size_t const start = firstAbove(left, 0.05f);
    std::size_t end = left.size();
    while (end > start && std::fabs(left[end - 1]) <= 0.05f) --end;
    if (end <= start || left.size() - end < 4410) return false;
    std::size_t sound = 0;
    for (auto const& piece : piecesBetweenDropouts(
             std::vector<float>(left.begin() + start, left.begin() + end), 4, 0))
      sound += piece.size();
    return sound >= (kSeconds - 0.1) * kRate;
  });
  std::size_t first = firstAbove(left, 0.05f);
  std::size_t last = left.size();
  while (last > first && std::fabs(left[last - 1]) <= 0.05f) --last;
  ASSERT_LT(first, left.size());
  // The start may be missed by the recorder by a few hundredths of a
  // second when the server rewinds; the end must all be there. A loaded
  // machine may starve the output until the server plays silence for a
  // while: such dropouts are not counted, and the tone is judged on the
  // longest stretch without one.
  std::vector<float> song(left.begin() + first, left.begin() + last);
  std::vector<std::vector<float>> pieces = piecesBetweenDropouts(song, 4, 0);
  std::size_t played = 0;
  for (std::vector<float> const& piece : pieces) played += piece.size();
  double heard = double(played) / kRate;
  EXPECT_GT(heard, kSeconds - 0.1);
  EXPECT_LT(heard, kSeconds + 0.1);
  ASSERT_GT(song.size(), 4 * 4410u);
  std::vector<float> inner(song.begin() + 4410, song.end() - 4410);
  std::vector<float> middle;
  for (std::vector<float>& piece : piecesBetweenDropouts(inner)) {
    if (piece.size() > middle.size()) middle.swap(piece);
  }
  ASSERT_GE(middle.size(), 11025u) << "a quarter second without a dropout";
  if (middle.size() > 22050) middle.resize(22050);
  EXPECT_NEAR(1000.0, zeroCrossingFrequency(middle), 1.0);
  EXPECT_NEAR(20 * std::log10(0.5), toneDb(middle, 1000.0), 0.5);

  controller->shutdown();
  Base::MainQueue::runPending();
}

}  // namespace
}  // namespace Tulk

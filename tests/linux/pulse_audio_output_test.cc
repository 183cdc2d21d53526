#include "core/linux/pulse_audio_output.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "core/linux/pulse_device_list.h"
#include "tests/linux/pulse_test_support.h"
#include "tests/linux/signal_analysis.h"

namespace Tulk {
namespace {

using namespace TulkTest;

// Tones pulled the way the playback controller is pulled: as much as asked.
class ToneSource {
 public:
  // With noise, a little of a noise that is a function of the frame number
  // is added, so that a recording can be lined up with the source.
  ToneSource(std::vector<double> const& frequencies, double amplitude, double noise = 0.0)
      : _frequencies(frequencies), _amplitude(amplitude), _noise(noise), _frame(0) {}
  PulseAudioOutput::Source source() {
    return [this](char* buffer, int bytes) { return fill(buffer, bytes); };
  }
  int fill(char* buffer, int bytes) {
    float* out = reinterpret_cast<float*>(buffer);
    int const frames = bytes / 8;
    for (int i = 0; i < frames; ++i, ++_frame) {
      double v = 0;
      for (double f : _frequencies) v += _amplitude * std::sin(2 * M_PI * f * (_frame % 441000) / kRate);
      std::uint32_t hash = static_cast<std::uint32_t>(_frame) * 2654435761u;
      v += _noise * ((hash >> 8) / double(1 << 24) - 0.5);
      out[2 * i] = out[2 * i + 1] = static_cast<float>(v);
    }
    return frames * 8;
  }

 private:
  std::vector<double> _frequencies;
  double _amplitude;
  double _noise;
  std::uint64_t _frame;
};

// The left channel of what the recorder holds from the first sound on,
// skipping skipFrames, once it holds frames of it played without a dropout:
// a loaded machine may starve the output until the server plays silence for
// a while, which says nothing of the sound itself. Empty when none came.
std::vector<float> soundFrom(MonitorRecorder& recorder, std::size_t skipFrames, std::size_t frames) {
  std::vector<float> found;
  eventually([&] {
    std::vector<float> left = channel(recorder.samples(), 0);
    std::size_t start = firstAbove(left, 0.01f);
    if (start >= left.size() || left.size() - start < skipFrames + frames) return false;
    std::vector<float> after(left.begin() + start + skipFrames, left.end());
    for (std::vector<float> const& piece : piecesBetweenDropouts(after)) {
      if (piece.size() >= frames) {
        found.assign(piece.begin(), piece.begin() + frames);
        return true;
      }
    }
    return false;
  });
  return found;
}

bool isSilent(MonitorRecorder& recorder, std::chrono::milliseconds span) {
  recorder.clear();
  recorder.waitForFrames(span.count() * 441 / 10, std::chrono::seconds(10));
  std::vector<float> samples = recorder.samples();
  return firstAbove(samples, 1e-4f) == samples.size();
}

// Every frame says which it is: frame n of the pull carries (n + 1) / 2^20
// on both channels, exact in float, so a bit-exact recording names each
// frame it holds (for 2^19 frames, almost 12 seconds).
class NumberedFrames {
 public:
  PulseAudioOutput::Source source() {
    return [this](char* buffer, int bytes) { return fill(buffer, bytes); };
  }
  int fill(char* buffer, int bytes) {
    float* out = reinterpret_cast<float*>(buffer);
    int const frames = bytes / 8;
    for (int i = 0; i < frames; ++i) out[2 * i] = out[2 * i + 1] = valueOf(_pulled++);
    return frames * 8;
  }
  long pulled() const { return _pulled; }
  static float valueOf(long frame) { return static_cast<float>(frame + 1) / (1 << 20); }
  // The frame a recorded sample names; -1 for silence or anything else.
  static long frameOf(float sample) {
    double const scaled = static_cast<double>(sample) * (1 << 20);
    long const n = std::lround(scaled);
    return n >= 1 && scaled == static_cast<double>(n) ? n - 1 : -1;
  }

 private:
  std::atomic<long> _pulled{0};
};

// The frames a recording names, in the order heard (left channel; the
// right one must agree).
std::vector<long> framesHeard(std::vector<float> const& stereo) {
  std::vector<long> frames;
  for (std::size_t i = 0; i + 1 < stereo.size(); i += 2) {
    long const n = NumberedFrames::frameOf(stereo[i]);
    if (n >= 0 && stereo[i + 1] == stereo[i]) frames.push_back(n);
  }
  return frames;
}

// Whether count frames may be missing from a monitor's recording only
// because a dropout hid them. On a loaded machine the output may be starved
// until its stream runs dry (the output counts it) and the server plays
// silence; the server then mixes the frames written next in by rewinding the
// sink over that silence, and a null sink's monitor, which has already
// delivered what it rewinds, never hears some of them: at most the sink's
// latency, tens of milliseconds (a sound card plays them). A loss at a
// switch is the old sink's whole buffer or more.
bool hiddenByADropout(PulseAudioOutput& output, long count) {
  long const kSinkLatencyFrames = 2205;  // 50 ms
  return output.underflowCount() > 0 && count <= kSinkLatencyFrames;
}

// Whether the recorder holds a tenth of a second recorded after the last
// frame of the song it heard: it has caught up with its sink past the end
// of the sound there.
bool recordedPastTheSound(MonitorRecorder& recorder) {
  std::vector<float> const samples = recorder.samples();
  std::size_t framesToTheLast = 0;
  for (std::size_t i = 0; i + 1 < samples.size(); i += 2)
    if (NumberedFrames::frameOf(samples[i]) >= 0) framesToTheLast = i / 2 + 1;
  return samples.size() / 2 >= framesToTheLast + 4410;
}

unsigned long long idOf(NullSink const& sink) { return PulseDeviceList::deviceId(sink.name(), ""); }

TEST(PulseAudioOutputTest, ToneArrivesOnTheChosenSinkAtItsFrequencyAndLevel) {
  NullSink sink("", uniqueName("tulk_tone"));
  ToneSource tone({440.0}, 0.5);
  PulseAudioOutput output(tone.source());
  ASSERT_TRUE(output.isConnected());
  output.selectDevice(idOf(sink));
  ASSERT_TRUE(eventually([&] { return output.currentSinkName() == sink.name(); }));
  MonitorRecorder recorder("", sink.name());
  output.play();
  std::vector<float> sound = soundFrom(recorder, 4410, 22050);
  ASSERT_FALSE(sound.empty());
  EXPECT_NEAR(440.0, zeroCrossingFrequency(sound), 1.0);
  EXPECT_NEAR(20 * std::log10(0.5), toneDb(sound, 440.0), 0.5);
  EXPECT_NEAR(20 * std::log10(0.5 / std::sqrt(2.0)), rmsDb(sound), 0.5);
}

TEST(PulseAudioOutputTest, ChoosingAnotherSinkMovesTheStream) {
  NullSink a("", uniqueName("tulk_move_a"));
  NullSink b("", uniqueName("tulk_move_b"));
  ToneSource tone({1000.0}, 0.3);
  PulseAudioOutput output(tone.source());
  output.selectDevice(idOf(a));
  ASSERT_TRUE(eventually([&] { return output.currentSinkName() == a.name(); }));
  MonitorRecorder onA("", a.name());
  MonitorRecorder onB("", b.name());
  output.play();
  ASSERT_FALSE(soundFrom(onA, 0, 4410).empty());

  output.selectDevice(idOf(b));
  EXPECT_EQ(idOf(b), output.selectedDevice());
  ASSERT_TRUE(eventually([&] { return output.currentSinkName() == b.name(); }));
  onB.clear();
  std::vector<float> sound = soundFrom(onB, 4410, 8820);
  ASSERT_FALSE(sound.empty());
  EXPECT_NEAR(1000.0, zeroCrossingFrequency(sound), 2.0);
  EXPECT_TRUE(isSilent(onA, std::chrono::milliseconds(300)));
}

TEST(PulseAudioOutputTest, FirstFramePulledAfterPlayIsTheFirstHeard) {
  NullSink sink("", uniqueName("tulk_first"));
  for (int round = 0; round < 3; ++round) {
    NumberedFrames song;
    PulseAudioOutput output(song.source());
    output.selectDevice(idOf(sink));
    ASSERT_TRUE(eventually([&] { return output.currentSinkName() == sink.name(); }));
    MonitorRecorder recorder("", sink.name());
    ASSERT_TRUE(recorder.waitForFrames(4410, std::chrono::seconds(20)));
    output.play();
    std::vector<long> heard;
    eventually([&] {
      heard = framesHeard(recorder.samples());
      return heard.size() >= 22050;
    });
    ASSERT_GE(heard.size(), 22050u) << "round " << round;
    // A stream that ran dry in its starting silence hides its first frames
    // the way any dropout does.
    if (!hiddenByADropout(output, heard.front())) {
      EXPECT_EQ(0, heard.front()) << "round " << round << ": the first frames never sounded";
    }
    // Heard in order, each once, and nothing but the song.
    for (std::size_t i = 1; i < heard.size(); ++i) {
      long const expected = heard[i - 1] + 1;
      if (heard[i] > expected && hiddenByADropout(output, heard[i] - expected)) continue;
      ASSERT_EQ(expected, heard[i]) << "round " << round << " at " << i;
    }
    output.stop();
  }
}

TEST(PulseAudioOutputTest, AStarvedStreamIsCountedAndGoesOnFromTheNextFrame) {
  NullSink sink("", uniqueName("tulk_starved"));
  NumberedFrames song;
  long const kStallAt = 22050;
  std::atomic<bool> stalled(false);
  // One pull takes longer than everything the server holds.
  PulseAudioOutput output([&](char* buffer, int bytes) {
    if (song.pulled() >= kStallAt && !stalled.exchange(true))
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return song.fill(buffer, bytes);
  });
  output.selectDevice(idOf(sink));
  ASSERT_TRUE(eventually([&] { return output.currentSinkName() == sink.name(); }));
  MonitorRecorder recorder("", sink.name());
  ASSERT_TRUE(recorder.waitForFrames(4410, std::chrono::seconds(20)));
  output.play();
  ASSERT_TRUE(eventually([&] { return song.pulled() > 2 * kStallAt; }));
  EXPECT_GE(output.underflowCount(), 1u);
  output.stop();
  ASSERT_TRUE(eventually([&] { return recordedPastTheSound(recorder); }));

  // After the dropout the song goes on where it was, nothing lost but what
  // the monitor cannot hear.
  std::vector<long> const heard = framesHeard(recorder.samples());
  ASSERT_FALSE(heard.empty());
  EXPECT_GT(heard.back(), kStallAt);
  for (std::size_t i = 1; i < heard.size(); ++i) {
    long const expected = heard[i - 1] + 1;
    if (heard[i] > expected && hiddenByADropout(output, heard[i] - expected)) continue;
    ASSERT_EQ(expected, heard[i]) << "at " << i;
  }
}

// Four switches between two sinks while a song plays, made by choosing the
// sink and by the default sink the output follows: every frame pulled is
// heard once, on one sink or the other.
TEST(PulseAudioOutputTest, SwitchingSinksWhilePlayingLosesNoFrame) {
  enum How { kChosen, kFollowingTheDefault };
  for (How how : {kChosen, kFollowingTheDefault}) {
    SCOPED_TRACE(how == kChosen ? "chosen sink" : "following the default sink");
    PrivateServer server({"switch_a", "switch_b"});
    NumberedFrames song;
    PulseAudioOutput output(song.source(), server.address());
    if (how == kChosen) output.selectDevice(PulseDeviceList::deviceId("switch_a", ""));
    ASSERT_TRUE(eventually([&] { return output.currentSinkName() == "switch_a"; }));
    MonitorRecorder onA(server.address(), "switch_a");
    MonitorRecorder onB(server.address(), "switch_b");
    // Both recorders hear before the song starts, or its first frames could
    // sound before a recorder listens.
    ASSERT_TRUE(onA.waitForFrames(4410, std::chrono::seconds(20)));
    ASSERT_TRUE(onB.waitForFrames(4410, std::chrono::seconds(20)));
    output.play();
    long switchedAt = 0;
    for (char const* to : {"switch_b", "switch_a", "switch_b", "switch_a"}) {
      long const before = song.pulled();
      ASSERT_TRUE(eventually([&] { return song.pulled() > before + 22050; }));
      if (how == kChosen)
        output.selectDevice(PulseDeviceList::deviceId(to, ""));
      else
        pactl(server.address(), std::string("set-default-sink ") + to);
      ASSERT_TRUE(eventually([&] { return output.currentSinkName() == to; }));
      switchedAt = song.pulled();
    }
    long const before = song.pulled();
    ASSERT_TRUE(eventually([&] { return song.pulled() > before + 22050; }));
    output.stop();
    // Each recorder lags its sink by the server's latency (longer on a busy
    // machine): read them once each holds silence after the last frame it
    // heard.
    ASSERT_TRUE(eventually([&] { return recordedPastTheSound(onA) && recordedPastTheSound(onB); }));

    std::vector<long> heard = framesHeard(onA.samples());
    std::vector<long> const heardOnB = framesHeard(onB.samples());
    heard.insert(heard.end(), heardOnB.begin(), heardOnB.end());
    std::sort(heard.begin(), heard.end());
    ASSERT_FALSE(heard.empty());
    // Frames still buffered at the stop are never heard, so the last frame
    // heard trails the last one pulled by the output's latency (longer on a
    // busy machine); what matters is that the sound went on past the last
    // switch.
    long const last = heard.back();
    ASSERT_GT(last, switchedAt);
    // Stretches of frames heard on neither sink (but for those a dropout
    // hid), and of frames heard twice.
    std::string missing, twice;
    std::size_t i = 0;
    long from = -1;
    std::size_t fromCount = 1;
    for (long n = 0; n <= last + 1; ++n) {
      std::size_t count = 0;
      while (i < heard.size() && heard[i] == n) ++i, ++count;
      if (n <= last && std::min<std::size_t>(count, 2) == fromCount) continue;
      bool const hidden = fromCount == 0 && hiddenByADropout(output, n - from);
      if (fromCount != 1 && !hidden) {
        std::string& into = fromCount == 0 ? missing : twice;
        into += " " + std::to_string(from) + "-" + std::to_string(n - 1);
      }
      from = n;
      fromCount = std::min<std::size_t>(count, 2);
    }
    EXPECT_EQ("", missing) << "frames heard on neither sink";
    EXPECT_EQ("", twice) << "frames heard twice";
  }
}

TEST(PulseAudioOutputTest, UnknownDeviceKeepsTheStreamWhereItIs) {
  NullSink a("", uniqueName("tulk_keep"));
  ToneSource tone({1000.0}, 0.3);
  PulseAudioOutput output(tone.source());
  output.selectDevice(idOf(a));
  ASSERT_TRUE(eventually([&] { return output.currentSinkName() == a.name(); }));
  output.selectDevice(PulseDeviceList::deviceId(uniqueName("tulk_no_such_sink"), ""));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(a.name(), output.currentSinkName());
}

TEST(PulseAudioOutputTest, PauseSilencesAtOnceAndPlayResumes) {
  NullSink sink("", uniqueName("tulk_pause"));
  ToneSource tone({1000.0}, 0.3);
  PulseAudioOutput output(tone.source());
  output.selectDevice(idOf(sink));
  ASSERT_TRUE(eventually([&] { return output.currentSinkName() == sink.name(); }));
  MonitorRecorder recorder("", sink.name());
  for (int round = 0; round < 3; ++round) {
    output.play();
    EXPECT_TRUE(output.isPlaying());
    recorder.clear();
    ASSERT_FALSE(soundFrom(recorder, 0, 4410).empty()) << "round " << round;
    output.stop();
    EXPECT_FALSE(output.isPlaying());
    // The recorder hears the sink late (later on a loaded machine), so it
    // may still bring sound from before the stop: once it brings silence,
    // nothing the server still held is played after it.
    EXPECT_TRUE(eventually([&] { return isSilent(recorder, std::chrono::milliseconds(100)); }))
        << "round " << round;
    EXPECT_TRUE(isSilent(recorder, std::chrono::milliseconds(300))) << "round " << round;
  }
}

TEST(PulseAudioOutputTest, ShortLastPullIsPlayedOutBeforeTheStreamPauses) {
  // The source holds exactly kFrames of a rising ramp (so every sample
  // tells its frame), then stops the output from inside the pull that runs
  // short, as the controller does after the last song. In the second case
  // the next song starts at once, as the player does when it had none
  // prepared: stop and play from outside while the tail is still queued.
  std::size_t const kFrames = 30000;
  auto rampAt = [&](std::size_t frame) { return 0.5f * float(frame + 1) / float(kFrames); };
  for (bool nextSongAtOnce : {false, true}) {
    SCOPED_TRACE(nextSongAtOnce ? "next song at once" : "nothing follows");
    NullSink sink("", uniqueName("tulk_tail"));
    std::atomic<std::size_t> delivered(0);
    PulseAudioOutput* out = nullptr;
    PulseAudioOutput output([&](char* buffer, int bytes) {
      float* samples = reinterpret_cast<float*>(buffer);
      std::size_t frames = std::min<std::size_t>(kFrames - delivered, bytes / 8);
      for (std::size_t i = 0; i < frames; ++i)
        samples[2 * i] = samples[2 * i + 1] = rampAt(delivered + i);
      delivered += frames;
      if (frames < static_cast<std::size_t>(bytes / 8) && out->isPlaying()) out->stop();
      return static_cast<int>(frames * 8);
    });
    out = &output;
    output.selectDevice(idOf(sink));
    ASSERT_TRUE(eventually([&] { return output.currentSinkName() == sink.name(); }));
    MonitorRecorder recorder("", sink.name());
    output.play();
    ASSERT_TRUE(eventually([&] { return !output.isPlaying(); }));
    // Whether the recorder, which lags its sink (longer on a busy machine),
    // holds the last frame and that many frames after it.
    auto heardTheEnd = [&](std::size_t framesAfter) {
      std::vector<float> const samples = recorder.samples();
      auto const last = std::find(samples.begin(), samples.end(), rampAt(kFrames - 1));
      return last != samples.end() && std::size_t(samples.end() - last) >= 2 * framesAfter + 2;
    };
    if (nextSongAtOnce) {
      output.stop();
      output.play();
      eventually([&] { return heardTheEnd(0); });
      output.stop();
    } else {
      // The stream pauses once the tail has gone through.
      ASSERT_TRUE(eventually([&] {
        return pactl("", "list sink-inputs").find("Corked: yes") != std::string::npos;
      }));
    }
    eventually([&] { return heardTheEnd(4410); });
    // Every frame of the tail is heard, once and in order. Silence between
    // them is a stream the loaded machine starved for a moment, played on
    // afterwards; a frame that never sounds was lost by the output, unless
    // the recorder itself missed that stretch (a hole in its stream).
    std::vector<float> const stereo = recorder.samples();
    std::vector<MonitorRecorder::Hole> const holes = recorder.holes();
    std::size_t const kTail = 4410;
    long lastFrame = -1;
    std::size_t lastAt = 0;
    std::size_t tailHeard = 0;
    for (std::size_t at = 0; at + 1 < stereo.size(); at += 2) {
      if (stereo[at] == 0.0f) continue;
      long const frame = std::lround(double(stereo[at]) * 2 * kFrames) - 1;
      ASSERT_TRUE(frame >= 0 && frame < long(kFrames) && rampAt(std::size_t(frame)) == stereo[at] &&
                  stereo[at + 1] == stereo[at])
          << "sample " << at << " is no frame of the ramp: " << stereo[at];
      ASSERT_GT(frame, lastFrame) << "frame " << frame << " heard again or out of order";
      long const firstMissing = std::max(lastFrame + 1, long(kFrames - kTail));
      if (frame >= long(kFrames - kTail)) ++tailHeard;
      if (frame > firstMissing && !hiddenByADropout(output, frame - firstMissing)) {
        bool const missedByRecorder = std::any_of(holes.begin(), holes.end(), [&](auto const& hole) {
          return hole.at + hole.length > lastAt && hole.at < at;
        });
        EXPECT_TRUE(missedByRecorder)
            << "frames " << firstMissing << " to " << frame - 1 << " were never played";
      }
      lastFrame = frame;
      lastAt = at;
    }
    EXPECT_EQ(lastFrame, long(kFrames) - 1) << "the last frame is heard";
    EXPECT_GT(tailHeard, 0u);
  }
}

TEST(PulseAudioOutputTest, EqualiserShapesTheSoundAndIsTransparentWhenOff) {
  NullSink sink("", uniqueName("tulk_eq"));
  ToneSource tone({1000.0, 4000.0}, 0.1, 0.001);
  PulseAudioOutput output(tone.source());
  output.selectDevice(idOf(sink));
  ASSERT_TRUE(eventually([&] { return output.currentSinkName() == sink.name(); }));
  MonitorRecorder recorder("", sink.name());
  output.play();

  // Off: the recorded samples are the source's own, bit for bit.
  std::vector<float> flat = soundFrom(recorder, 4410, 22050);
  ASSERT_FALSE(flat.empty());
  std::vector<float> reference(2 * 441000);
  ToneSource replay({1000.0, 4000.0}, 0.1, 0.001);
  replay.fill(reinterpret_cast<char*>(reference.data()), static_cast<int>(reference.size() * 4));
  std::vector<float> referenceLeft = channel(reference, 0);
  auto at = std::search(referenceLeft.begin(), referenceLeft.end(), flat.begin(), flat.begin() + 64);
  ASSERT_NE(referenceLeft.end(), at) << "recorded samples not found in the source's";
  std::size_t const offset = at - referenceLeft.begin();
  ASSERT_LE(offset + flat.size(), referenceLeft.size());
  EXPECT_EQ(0, std::memcmp(flat.data(), &referenceLeft[offset], flat.size() * sizeof(float)));

  Equaliser::Gains gains;
  gains.fill(0.0f);
  gains[5] = 12.0f;  // 1 kHz
  output.setEqualiser(true, gains);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  recorder.clear();
  // What the server held from before the change is skipped in recorded
  // audio too, should the server itself have been late to play it.
  std::vector<float> shaped = soundFrom(recorder, 8820, 22050);
  ASSERT_FALSE(shaped.empty());
  EXPECT_NEAR(12.0, toneDb(shaped, 1000.0) - toneDb(flat, 1000.0), 1.5);
  EXPECT_NEAR(0.0, toneDb(shaped, 4000.0) - toneDb(flat, 4000.0), 1.5);
}

TEST(PulseAudioOutputTest, TogglingTheEqualiserFromAnotherThreadWhilePlayingDoesNotClick) {
  NullSink sink("", uniqueName("tulk_toggle"));
  double const amplitude = 0.25;
  ToneSource tone({440.0}, amplitude);
  PulseAudioOutput output(tone.source());
  output.selectDevice(idOf(sink));
  ASSERT_TRUE(eventually([&] { return output.currentSinkName() == sink.name(); }));
  MonitorRecorder recorder("", sink.name());
  output.play();
  ASSERT_FALSE(soundFrom(recorder, 0, 4410).empty());
  recorder.clear();

  Equaliser::Gains gains;
  gains.fill(0.0f);
  gains[4] = 6.0f;  // 500 Hz, close to the tone
  std::atomic<int> toggles(0);
  std::thread toggler([&] {
    for (int i = 0; i < 60; ++i) {
      output.setEqualiser(i % 2 == 0, gains);
      ++toggles;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  });
  // Meanwhile this thread keeps reconfiguring too.
  for (int i = 0; i < 20; ++i) {
    output.setVolume(1.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  toggler.join();
  EXPECT_EQ(60, toggles.load());
  ASSERT_TRUE(recorder.waitForFrames(44100, std::chrono::seconds(20)));
  std::vector<float> left = channel(recorder.samples(), 0);
  std::size_t start = firstAbove(left, 0.01f);
  ASSERT_LT(start, left.size());
  std::vector<float> sound(left.begin() + start, left.end());
  double const loudest = amplitude * 2.0;  // +6 dB at most
  double const smooth = loudest * std::pow(2 * M_PI * 440.0 / kRate, 2);
  // A loaded machine may starve the output until the server runs dry; the
  // silence it then plays is no click of ours, so only what played without
  // a dropout is judged, and that must be most of it.
  std::size_t judged = 0;
  double largest = 0;
  for (std::vector<float> const& piece : piecesBetweenDropouts(sound)) {
    judged += piece.size();
    largest = std::max(largest, largestSecondDifference(piece));
  }
  EXPECT_GT(judged, sound.size() / 2);
  EXPECT_LT(largest, 3.0 * smooth);

}

TEST(PulseAudioOutputTest, DeviceZeroFollowsTheDefaultSink) {
  PrivateServer server({"follow_a", "follow_b"});
  ToneSource tone({1000.0}, 0.3);
  PulseAudioOutput output(tone.source(), server.address());
  output.play();
  ASSERT_TRUE(eventually([&] { return output.currentSinkName() == "follow_a"; }));

  for (char const* next : {"follow_b", "follow_a"}) {
    auto const changed = std::chrono::steady_clock::now();
    pactl(server.address(), std::string("set-default-sink ") + next);
    ASSERT_TRUE(eventually([&] { return output.currentSinkName() == next; }));
    // About a second is the promise; a loaded machine gets room.
    auto const took = std::chrono::steady_clock::now() - changed;
    EXPECT_LT(took, std::chrono::seconds(5));
    RecordProperty(std::string("follow_ms_") + next,
                   static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
  }

  // A chosen sink stays chosen when the default changes...
  output.selectDevice(PulseDeviceList::deviceId("follow_b", ""));
  ASSERT_TRUE(eventually([&] { return output.currentSinkName() == "follow_b"; }));
  pactl(server.address(), "set-default-sink follow_b");
  pactl(server.address(), "set-default-sink follow_a");
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ("follow_b", output.currentSinkName());
  // ...and choosing 0 again goes back to the default.
  output.selectDevice(0);
  ASSERT_TRUE(eventually([&] { return output.currentSinkName() == "follow_a"; }));
}

TEST(PulseAudioOutputTest, ChosenSinkSurvivesRestartsOfTheServerAndTheProgram) {
  PrivateServer server({"restart_a", "restart_b"});
  unsigned long long const chosen = PulseDeviceList::deviceId("restart_b", "");
  ToneSource tone({1000.0}, 0.3);
  {
    PulseAudioOutput output(tone.source(), server.address());
    output.selectDevice(chosen);
    output.play();
    ASSERT_TRUE(eventually([&] { return output.currentSinkName() == "restart_b"; }));

    // The server comes back with its sinks in another order (other
    // indexes) and another default: the stream returns to the chosen sink
    // and goes on playing.
    server.restart({"restart_c", "restart_a", "restart_b"});
    ASSERT_TRUE(eventually([&] { return output.currentSinkName() == "restart_b"; }));
    EXPECT_TRUE(output.isPlaying());
    MonitorRecorder recorder(server.address(), "restart_b");
    ASSERT_FALSE(soundFrom(recorder, 0, 4410).empty());
  }
  // The program starts again with the stored id.
  PulseAudioOutput output(tone.source(), server.address());
  output.selectDevice(chosen);
  ASSERT_TRUE(eventually([&] { return output.currentSinkName() == "restart_b"; }));
}

TEST(PulseAudioOutputTest, StartsWithoutAServerAndPlaysOnceOneAppears) {
  PrivateServer server({"late_a"});
  std::string const address = server.address();
  server.stop();
  ToneSource tone({1000.0}, 0.3);
  PulseAudioOutput output(tone.source(), address);
  EXPECT_FALSE(output.isConnected());
  output.play();
  output.setVolume(0.5f);
  float volume = 0;
  EXPECT_FALSE(output.readVolume(&volume));
  server.restart({"late_a"});
  ASSERT_TRUE(eventually([&] { return output.currentSinkName() == "late_a"; }));
  MonitorRecorder recorder(address, "late_a");
  ASSERT_FALSE(soundFrom(recorder, 0, 4410).empty());
}

TEST(PulseAudioOutputTest, VolumeIsTheSinkVolumeAndFollowsTheChoice) {
  NullSink a("", uniqueName("tulk_volume_a"));
  NullSink b("", uniqueName("tulk_volume_b"));
  ToneSource tone({1000.0}, 0.3);
  PulseAudioOutput output(tone.source());
  output.selectDevice(idOf(a));
  ASSERT_TRUE(eventually([&] { return output.currentSinkName() == a.name(); }));

  // Before any volume is set or read, a switch leaves the new sink's
  // volume alone.
  pactl("", "set-sink-volume " + b.name() + " 80%");
  output.selectDevice(idOf(b));
  ASSERT_TRUE(eventually([&] { return output.currentSinkName() == b.name(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_NE(std::string::npos, pactl("", "get-sink-volume " + b.name()).find("80%"));
  output.selectDevice(idOf(a));
  ASSERT_TRUE(eventually([&] { return output.currentSinkName() == a.name(); }));

  output.setVolume(0.5f);
  ASSERT_TRUE(eventually([&] {
    return pactl("", "get-sink-volume " + a.name()).find("50%") != std::string::npos;
  }));
  float volume = 0;
  ASSERT_TRUE(output.readVolume(&volume));
  EXPECT_NEAR(0.5f, volume, 0.01f);

  // The next sink gets the volume the user chose.
  output.selectDevice(idOf(b));
  ASSERT_TRUE(eventually([&] {
    return pactl("", "get-sink-volume " + b.name()).find("50%") != std::string::npos;
  }));
  // A change made elsewhere is read back.
  pactl("", "set-sink-volume " + b.name() + " 30%");
  ASSERT_TRUE(output.readVolume(&volume));
  EXPECT_NEAR(0.3f, volume, 0.01f);
  EXPECT_NE(std::string::npos, pactl("", "get-sink-volume " + a.name()).find("50%"));
}

}  // namespace
}  // namespace Tulk

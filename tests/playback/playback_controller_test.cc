#include "core/playback/playback_controller.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "core/base/main_queue.h"
#include "core/playback/capture_worker.h"
#include "tests/playback/stream_test_song.h"
#include "tests/playback/memory_playback_data.h"
#include "tests/playback/recording_delegate.h"
#include "tests/playback/test_media.h"

namespace Tulk {
namespace {

using TestMedia::Clip;
using TestMedia::maxDifference;
using TestMedia::referenceDecode;

const int kCycleBytes = CaptureWorker::kFramesPerCycle * kBytesPerFrame;
const std::chrono::seconds kEventually(60);

class PlaybackControllerTest : public ::testing::Test {
 protected:
  void SetUp() override { start(CaptureWorker::kAsFastAsPossible); }

  void start(CaptureWorker::Mode mode) {
    _worker.reset(new CaptureWorker(mode));
    _controller = PlaybackController::create(_worker);
    _delegate.reset(new RecordingDelegate);
    _controller->setDelegate(_delegate);
  }

  void TearDown() override {
    _controller->shutdown();
    Base::MainQueue::runPending();
  }

  static boost::shared_ptr<StreamTestSong> song(std::string const& id, Clip const& clip,
                                          unsigned durationMillis = 0) {
    return boost::shared_ptr<StreamTestSong>(new StreamTestSong(
        id, durationMillis ? durationMillis : static_cast<unsigned>(clip.sourceFrames * 1000 / 44100),
        MemoryPlaybackData::complete(clip.bytes)));
  }

  bool waitForFinished(size_t count) {
    return Base::MainQueue::runUntil([&] { return _delegate->finishedCount() >= count; },
                                     kEventually);
  }

  // Settles the main queue for a while and reports whether more songs
  // finished than expected.
  void settle() {
    Base::MainQueue::runUntil([] { return false; }, std::chrono::milliseconds(200));
  }

  boost::shared_ptr<CaptureWorker> _worker;
  boost::shared_ptr<PlaybackController> _controller;
  boost::shared_ptr<RecordingDelegate> _delegate;
};

// Cycles after the first sound: all full but the last.
void expectNoGap(std::vector<int> const& cycles) {
  size_t first = 0;
  while (first < cycles.size() && cycles[first] == 0) ++first;
  size_t last = cycles.size();
  while (last > first && cycles[last - 1] == 0) --last;
  ASSERT_LT(first, last);
  for (size_t i = first; i + 1 < last; ++i) {
    ASSERT_EQ(kCycleBytes, cycles[i]) << "cycle " << i - first << " after the first sound";
  }
}

TEST_F(PlaybackControllerTest, PreparedNextSongFollowsWithoutAGap) {
  Clip const& first = TestMedia::sineFirstHalf();
  Clip const& second = TestMedia::sineSecondHalf();
  // At the pace of real playback: pulling faster than the decoder would
  // underrun the first song, which is not what this is about.
  _controller->shutdown();
  start(CaptureWorker::kRealTime);
  auto a = song("a", first);
  auto b = song("b", second);
  _controller->setNext(b, b->playbackData());
  // The prepared item fills its ring before the first song starts.
  ASSERT_TRUE(Base::MainQueue::runUntil([&] { return _controller->isNextReadyToPlay(); },
                                        kEventually));
  _controller->play(a);
  ASSERT_TRUE(waitForFinished(2));

  std::vector<boost::shared_ptr<ISong>> finished = _delegate->finished();
  EXPECT_EQ(a, finished[0]);
  EXPECT_EQ(b, finished[1]);
  EXPECT_FALSE(_delegate->finishedOffMain());
  EXPECT_EQ(b, _controller->currentSong());
  EXPECT_FALSE(_worker->isPlaying());
  EXPECT_EQ(1, b->dataRequests()) << "the prepared data is used, not asked for again";

  expectNoGap(_worker->cycleResults());
  // The sound is the two files' sound back to back, then the padding.
  std::vector<float> joined = referenceDecode(first);
  std::vector<float> const& tail = referenceDecode(second);
  joined.insert(joined.end(), tail.begin(), tail.end());
  std::vector<float> captured = _worker->samples();
  ASSERT_GE(captured.size(), joined.size());
  ASSERT_LT(captured.size() - joined.size(), static_cast<size_t>(kCycleBytes / 4));
  EXPECT_LE(maxDifference(joined, captured, 0), 1e-6f);
  for (size_t i = joined.size(); i < captured.size(); ++i) ASSERT_EQ(0.0f, captured[i]);

  // No jump at the join: the sine moves no faster there than its steepest
  // slope, with room for the coding noise at the files' edges (a gap or a
  // lost stretch would jump by up to the amplitude).
  const double steepest = 2 * M_PI * TestMedia::kSineHz / 44100 * TestMedia::kSineAmplitude;
  size_t join = referenceDecode(first).size();
  for (size_t i = join - 64; i < join + 64; ++i) {
    ASSERT_LE(std::fabs(captured[i + 2] - captured[i]), steepest * 2) << "at sample " << i;
  }
}

TEST_F(PlaybackControllerTest, WithNothingPreparedTheOutputStopsAndTheSongFinishesOnce) {
  Clip const& clip = TestMedia::shortClip();
  auto a = song("a", clip);
  _controller->play(a);
  ASSERT_TRUE(waitForFinished(1));
  settle();
  EXPECT_EQ(1u, _delegate->finishedCount());
  EXPECT_EQ(a, _delegate->finished()[0]);
  EXPECT_FALSE(_worker->isPlaying());
  EXPECT_EQ(a, _controller->currentSong());
  EXPECT_FALSE(_controller->isCurrentDownloadFinished()) << "no current item any more";

  // A song shorter than the ring is heard whole, its last cycle padded.
  std::vector<float> const& reference = referenceDecode(clip);
  std::vector<float> captured = _worker->samples();
  ASSERT_GE(captured.size(), reference.size());
  ASSERT_LT(captured.size() - reference.size(), static_cast<size_t>(kCycleBytes / 4));
  EXPECT_LE(maxDifference(reference, captured, 0), 1e-6f);
}

TEST_F(PlaybackControllerTest, SongWithoutDataFinishesAtOnce) {
  auto silent = boost::shared_ptr<StreamTestSong>(new StreamTestSong("x", 1000, boost::shared_ptr<IPlaybackData>()));
  _controller->play(silent);
  ASSERT_TRUE(waitForFinished(1));
  EXPECT_EQ(silent, _delegate->finished()[0]);
  EXPECT_FALSE(_worker->isPlaying());
  EXPECT_EQ(0u, _worker->soundCycles());
}

TEST_F(PlaybackControllerTest, FailedSourceFinishesAndThePreparedSongPlays) {
  Clip const& first = TestMedia::sineFirstHalf();
  Clip const& second = TestMedia::shortClip();
  auto data = boost::shared_ptr<MemoryPlaybackData>(new MemoryPlaybackData(first.bytes, 0));
  auto a = boost::shared_ptr<StreamTestSong>(new StreamTestSong("a", 3000, data));
  auto b = song("b", second);
  _controller->setNext(b, b->playbackData());
  _controller->play(a);
  data->deliverTo(static_cast<int>(first.bytes.size() / 3));
  data->fail(503);
  ASSERT_TRUE(waitForFinished(2));
  EXPECT_EQ(a, _delegate->finished()[0]);
  EXPECT_EQ(b, _delegate->finished()[1]);
  // Something of each was heard: a third of the first, then the second.
  size_t heard = _worker->samples().size();
  EXPECT_GT(heard, referenceDecode(first).size() / 4 + referenceDecode(second).size());
  EXPECT_LT(heard, referenceDecode(first).size());
}

TEST_F(PlaybackControllerTest, StalledSourceKeepsPlayingWhenItResumes) {
  Clip const& clip = TestMedia::sineFirstHalf();
  auto data = boost::shared_ptr<MemoryPlaybackData>(new MemoryPlaybackData(clip.bytes, 0));
  auto a = boost::shared_ptr<StreamTestSong>(new StreamTestSong("a", 3000, data));
  _controller->play(a);
  data->drip(2000, 200, static_cast<int>(clip.bytes.size() * 2 / 3));
  // Stalled: what has arrived is played, then silence, and the song goes on.
  ASSERT_TRUE(Base::MainQueue::runUntil(
      [&] { return _worker->soundCycles() > 0 && data->availableFrom(0) >= static_cast<int>(clip.bytes.size() * 2 / 3); },
      kEventually));
  // Everything that arrived has been heard and the output pulls silence.
  ASSERT_TRUE(Base::MainQueue::runUntil(
      [&] {
        std::vector<int> const cycles = _worker->cycleResults();
        auto const lastSound = std::find_if(cycles.rbegin(), cycles.rend(), [](int n) { return n > 0; });
        return lastSound != cycles.rend() && lastSound - cycles.rbegin() >= 20;
      },
      kEventually));
  settle();
  EXPECT_EQ(0u, _delegate->finishedCount());
  EXPECT_TRUE(_worker->isPlaying());
  data->resume();
  ASSERT_TRUE(waitForFinished(1));
  // The capture keeps the last cycle after the pull that ended the song.
  settle();
  std::vector<float> const& reference = referenceDecode(clip);
  std::vector<float> captured = _worker->samples();
  ASSERT_GE(captured.size(), reference.size());
  ASSERT_LT(captured.size() - reference.size(), static_cast<size_t>(kCycleBytes / 4) * 3);
}

TEST_F(PlaybackControllerTest, PlayResumesSwitchesOrStops) {
  Clip const& clip = TestMedia::sineFirstHalf();
  _controller->shutdown();
  start(CaptureWorker::kRealTime);
  auto a = song("a", clip);
  auto b = song("b", clip);
  _controller->play(a);
  EXPECT_TRUE(_worker->isPlaying());
  EXPECT_EQ(1, a->dataRequests());

  _controller->pause();
  EXPECT_FALSE(_worker->isPlaying());
  _controller->play(a);  // resume: no new data
  EXPECT_TRUE(_worker->isPlaying());
  EXPECT_EQ(1, a->dataRequests());

  _controller->setNext(b, b->playbackData());
  _controller->setNext(b, boost::shared_ptr<IPlaybackData>());  // keeps the prepared item
  _controller->play(b);  // the prepared song: switch, no new request
  EXPECT_EQ(b, _controller->currentSong());
  EXPECT_EQ(1, b->dataRequests());
  EXPECT_TRUE(_controller->isCurrentDownloadFinished());

  _controller->play(boost::shared_ptr<ISong>());
  EXPECT_FALSE(_worker->isPlaying());
  EXPECT_FALSE(_controller->currentSong());
  EXPECT_FALSE(_controller->isCurrentDownloadFinished());
  _controller->seekToRatio(0.5f);  // nothing to seek
  EXPECT_FALSE(_controller->replayFinishedSong());
  settle();
  EXPECT_EQ(0u, _delegate->finishedCount());
}

// A song whose stream data is handed out only once the test opens the gate,
// as a slow stream request would.
class GatedSong : public StreamTestSong {
 public:
  GatedSong(std::string const& id, unsigned durationMillis,
            boost::shared_ptr<IPlaybackData> const& data)
      : StreamTestSong(id, durationMillis, data), _gate(_open.get_future().share()) {}
  boost::shared_ptr<IPlaybackData> playbackData() const override {
    _waiting.store(true);
    _gate.wait();
    return StreamTestSong::playbackData();
  }
  bool waiting() const { return _waiting.load(); }
  void open() { _open.set_value(); }

 private:
  std::promise<void> _open;
  std::shared_future<void> _gate;
  mutable std::atomic<bool> _waiting{false};
};

TEST_F(PlaybackControllerTest, APauseWinsOverEveryPlayMadeBeforeIt) {
  Clip const& clip = TestMedia::sineFirstHalf();
  _controller->shutdown();
  start(CaptureWorker::kRealTime);
  unsigned const duration = static_cast<unsigned>(clip.sourceFrames * 1000 / 44100);
  auto a = boost::make_shared<GatedSong>("a", duration, MemoryPlaybackData::complete(clip.bytes));

  // A new song: the pause comes while play waits for its stream.
  std::thread request([&] { _controller->play(a); });
  ASSERT_TRUE(Base::MainQueue::runUntil([&] { return a->waiting(); }, kEventually));
  _controller->pause();
  a->open();
  request.join();
  EXPECT_FALSE(_worker->isPlaying()) << "a new song";
  EXPECT_EQ(a, _controller->currentSong()) << "the song waits, ready to resume";
  _controller->play(a);
  EXPECT_TRUE(_worker->isPlaying());

  // A resume and a switch to the prepared song, each asked for before the
  // pause and run after it.
  auto b = song("b", clip);
  _controller->setNext(b, b->playbackData());
  struct Case {
    char const* name;
    boost::shared_ptr<ISong> song;
  };
  for (Case const& c : {Case{"resume", a}, Case{"prepared song", b}}) {
    std::uint64_t const asked = _controller->pauseCount();
    _controller->pause();
    _controller->play(c.song, asked);
    EXPECT_FALSE(_worker->isPlaying()) << c.name;
    EXPECT_EQ(c.song, _controller->currentSong()) << c.name;
    _controller->play(c.song, _controller->pauseCount());
    EXPECT_TRUE(_worker->isPlaying()) << c.name;
  }
  EXPECT_EQ(1, a->dataRequests());
  EXPECT_EQ(1, b->dataRequests()) << "the prepared data is used, not asked for again";
}

TEST_F(PlaybackControllerTest, ReplayAfterAGaplessSwitchPlaysTheFinishedSongAgain) {
  Clip const& first = TestMedia::shortClip();
  Clip const& second = TestMedia::sineFirstHalf();
  _controller->shutdown();
  start(CaptureWorker::kRealTime);
  auto a = song("a", first);
  auto b = song("b", second);
  _controller->setNext(b, b->playbackData());
  // The prepared item fills its ring before the first song starts.
  ASSERT_TRUE(Base::MainQueue::runUntil([&] { return _controller->isNextReadyToPlay(); },
                                        kEventually));
  _controller->play(a);
  ASSERT_TRUE(waitForFinished(1));
  EXPECT_EQ(b, _controller->currentSong());

  EXPECT_TRUE(_controller->replayFinishedSong());
  EXPECT_EQ(a, _controller->currentSong());
  EXPECT_TRUE(_worker->isPlaying());
  ASSERT_TRUE(waitForFinished(2));
  EXPECT_EQ(a, _delegate->finished()[1]) << "the replayed song ends, and nothing follows it";
  EXPECT_FALSE(_worker->isPlaying());
}

// What announces a song waits for this: a song is heard once its first
// samples have been pulled, and a song that never gave any is never heard.
TEST_F(PlaybackControllerTest, ASongIsReportedHeardOnlyOnceItsSamplesPlay) {
  Clip const& first = TestMedia::shortClip();
  Clip const& second = TestMedia::sineFirstHalf();
  _controller->shutdown();
  start(CaptureWorker::kRealTime);
  auto silent = boost::make_shared<StreamTestSong>("x", 1000, boost::shared_ptr<IPlaybackData>());
  _controller->play(silent);
  ASSERT_TRUE(waitForFinished(1));
  // Data that never delivers a sample: the stream is held back for good.
  auto stalled = boost::shared_ptr<StreamTestSong>(new StreamTestSong(
      "s", 3000, boost::shared_ptr<MemoryPlaybackData>(new MemoryPlaybackData(first.bytes, 0))));
  _controller->play(stalled);
  ASSERT_TRUE(Base::MainQueue::runUntil([&] { return _worker->cycleResults().size() > 20; },
                                        kEventually));
  settle();
  EXPECT_TRUE(_delegate->started().empty()) << "neither was heard";

  // Heard: the song played, the prepared one after it without a gap, and
  // the one that finished last played again.
  auto a = song("a", first);
  auto b = song("b", second);
  _controller->setNext(b, b->playbackData());
  _controller->play(a);
  ASSERT_TRUE(Base::MainQueue::runUntil([&] { return _delegate->started().size() == 1; },
                                        kEventually));
  // The output counts a cycle once the pull that gave the samples (and
  // told of them) has returned.
  EXPECT_TRUE(Base::MainQueue::runUntil([&] { return _worker->soundCycles() > 0; }, kEventually))
      << "told of samples the output never had";
  ASSERT_TRUE(waitForFinished(3));
  EXPECT_TRUE(_controller->replayFinishedSong());
  ASSERT_TRUE(waitForFinished(4));
  settle();
  // The song that finished last is b.
  std::vector<boost::shared_ptr<ISong>> const expected = {a, b, b};
  EXPECT_EQ(expected, _delegate->started());
}

TEST_F(PlaybackControllerTest, ReportsThePositionEveryQuarterSecond) {
  Clip const& clip = TestMedia::sineFirstHalf();
  _controller->shutdown();
  start(CaptureWorker::kRealTime);
  // The song claims 1 s but plays 2: past its end the remaining time is 0.
  auto a = song("a", clip, 1000);
  _controller->play(a);
  auto reachedSeconds = [&](float seconds) {
    return Base::MainQueue::runUntil(
        [&] {
          auto reports = _delegate->reports();
          return !reports.empty() && reports.back().elapsed > seconds;
        },
        kEventually);
  };
  ASSERT_TRUE(reachedSeconds(0.3f));

  // While paused the reports go on with the same elapsed time.
  _controller->pause();
  // A pull under way when the pause came may still count: wait, counting
  // reports rather than wall-clock time, until three in a row agree; two
  // more reports must then keep that time.
  size_t before = 0;
  float paused = -1.0f;
  ASSERT_TRUE(Base::MainQueue::runUntil(
      [&] {
        std::vector<RecordingDelegate::Report> reports = _delegate->reports();
        size_t n = reports.size();
        if (n < 3 || reports[n - 1].elapsed != reports[n - 2].elapsed ||
            reports[n - 2].elapsed != reports[n - 3].elapsed) {
          return false;
        }
        before = n;
        paused = reports[n - 1].elapsed;
        return true;
      },
      kEventually));
  ASSERT_TRUE(Base::MainQueue::runUntil([&] { return _delegate->reports().size() >= before + 2; },
                                        kEventually));
  EXPECT_EQ(paused, _delegate->reports().back().elapsed);

  _controller->play(a);
  ASSERT_TRUE(reachedSeconds(1.2f));
  RecordingDelegate::Report last = _delegate->reports().back();
  EXPECT_EQ(0.0f, last.remaining);
  EXPECT_NEAR(last.elapsed, last.progress, 1e-5f);
}

TEST_F(PlaybackControllerTest, ReportArithmetic) {
  // remaining = (int) duration - (int) elapsed, progress = elapsed / duration.
  struct Case {
    unsigned durationMillis;
    float seek;
    float remaining;
    float progress;
  } cases[] = {
      {200500, 10.7f, 190.0f, 10.7f / 200.5f},
      {0, 1.5f, 0.0f, 0.0f},
  };
  Clip const& clip = TestMedia::longSweep();
  for (auto const& c : cases) {
    _delegate.reset(new RecordingDelegate);
    _controller->shutdown();
    start(CaptureWorker::kRealTime);
    auto a = boost::shared_ptr<StreamTestSong>(
        new StreamTestSong("a", c.durationMillis, MemoryPlaybackData::complete(clip.bytes)));
    _controller->play(a);
    _controller->pause();
    // seekToRatio would need the duration; a ratio of the 200.5 s song is
    // 10.7 s, and the 0-length song seeks nowhere.
    _controller->seekToRatio(c.durationMillis ? c.seek / 200.5f : 0.0f);
    ASSERT_TRUE(Base::MainQueue::runUntil(
        [&] {
          auto reports = _delegate->reports();
          return !reports.empty() && std::fabs(reports.back().elapsed - (c.durationMillis ? c.seek : 0.0f)) < 1e-3f;
        },
        kEventually));
    RecordingDelegate::Report last = _delegate->reports().back();
    EXPECT_EQ(c.remaining, last.remaining);
    EXPECT_NEAR(c.progress, last.progress, 1e-5f);
  }
}

TEST_F(PlaybackControllerTest, BadStreamsFinishAndThePreparedSongPlays) {
  Clip const& good = TestMedia::shortClip();
  struct Case {
    char const* name;
    std::string bytes;
  } cases[] = {
      {"truncated MP3", TestMedia::sineFirstHalf().bytes.substr(0, 20000)},
      {"random bytes", TestMedia::randomBytes(100000)},
      {"HTML error page", TestMedia::htmlErrorPage()},
  };
  size_t finished = 0;
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    auto bad = boost::shared_ptr<StreamTestSong>(
        new StreamTestSong(c.name, 1000, MemoryPlaybackData::complete(c.bytes)));
    auto next = song(std::string("after ") + c.name, good);
    _controller->setNext(next, next->playbackData());
    _controller->play(bad);
    finished += 2;
    ASSERT_TRUE(waitForFinished(finished));
    EXPECT_EQ(bad, _delegate->finished()[finished - 2]);
    EXPECT_EQ(next, _delegate->finished()[finished - 1]);
  }
  settle();
  EXPECT_EQ(finished, _delegate->finishedCount());
}

TEST_F(PlaybackControllerTest, SeekWhilePlayingGoesOnFromTheNewPlace) {
  Clip const& clip = TestMedia::longSweep();
  _controller->shutdown();
  start(CaptureWorker::kRealTime);
  auto a = song("a", clip);
  _controller->play(a);
  ASSERT_TRUE(Base::MainQueue::runUntil([&] { return _worker->soundCycles() > 10; }, kEventually));
  _controller->seekToRatio(0.5f);
  ASSERT_TRUE(Base::MainQueue::runUntil(
      [&] {
        auto reports = _delegate->reports();
        return !reports.empty() && reports.back().elapsed > 120.2f;
      },
      kEventually));
  // The first report past the new place: reports come every quarter second
  // of playback, so it stays close to it however late this thread looks.
  std::vector<RecordingDelegate::Report> reports = _delegate->reports();
  auto first = std::find_if(reports.begin(), reports.end(),
                            [](RecordingDelegate::Report const& r) { return r.elapsed > 120.2f; });
  ASSERT_TRUE(first != reports.end());
  EXPECT_LT(first->elapsed, 125.0f);
  EXPECT_NEAR(first->elapsed / 240.0f, first->progress, 1e-4f);
  EXPECT_EQ(0u, _delegate->finishedCount());
}

TEST(PlaybackControllerInstanceTest, OneControllerPulledByTheInstalledOutput) {
  boost::shared_ptr<CaptureWorker> worker(new CaptureWorker(CaptureWorker::kAsFastAsPossible));
  int made = 0;
  PlaybackController::setWorkerFactory([&] {
    ++made;
    return worker;
  });
  boost::shared_ptr<PlaybackController> controller = PlaybackController::instance();
  EXPECT_EQ(controller, PlaybackController::instance());
  EXPECT_EQ(1, made);
  controller->setVolume(0.25f);
  EXPECT_EQ(0.25f, worker->volume());
  EXPECT_FALSE(controller->resetVolume());
  PlaybackController::setWorkerFactory(PlaybackController::WorkerFactory());
}

TEST(CaptureWorkerTest, WritesWhatItPulledAsAFloatWav) {
  char path[] = "/tmp/tulk-capture.XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  Clip const& clip = TestMedia::shortClip();
  {
    boost::shared_ptr<CaptureWorker> worker(new CaptureWorker(CaptureWorker::kAsFastAsPossible, path));
    boost::weak_ptr<PlaybackController> released;
    auto controller = PlaybackController::create(worker);
    auto delegate = boost::shared_ptr<RecordingDelegate>(new RecordingDelegate);
    controller->setDelegate(delegate);
    controller->play(boost::shared_ptr<StreamTestSong>(new StreamTestSong("a", 200, MemoryPlaybackData::complete(clip.bytes))));
    ASSERT_TRUE(Base::MainQueue::runUntil([&] { return delegate->finishedCount() == 1; }, kEventually));
    controller->shutdown();
    released = controller;
    controller.reset();
    // The file is completed when the worker goes, after the controller. The
    // output's thread may hold the controller last; wait until it has let go
    // of the worker too, so the worker goes here and its file is complete.
    ASSERT_TRUE(Base::MainQueue::runUntil(
        [&] { return released.expired() && worker.use_count() == 1; }, kEventually));
  }
  FILE* file = std::fopen(path, "rb");
  ASSERT_TRUE(file);
  unsigned char header[44];
  ASSERT_EQ(44u, std::fread(header, 1, 44, file));
  std::vector<float> body;
  float sample;
  while (std::fread(&sample, sizeof sample, 1, file) == 1) body.push_back(sample);
  std::fclose(file);
  std::remove(path);
  auto word = [&](int at, int bytes) {
    unsigned value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | header[at + i];
    return value;
  };
  EXPECT_EQ(0, std::memcmp(header, "RIFF", 4));
  EXPECT_EQ(0, std::memcmp(header + 8, "WAVEfmt ", 8));
  EXPECT_EQ(3u, word(20, 2)) << "IEEE float";
  EXPECT_EQ(2u, word(22, 2));
  EXPECT_EQ(44100u, word(24, 4));
  EXPECT_EQ(32u, word(34, 2));
  EXPECT_EQ(body.size() * 4, word(40, 4));
  std::vector<float> const& reference = referenceDecode(clip);
  ASSERT_GE(body.size(), reference.size());
  EXPECT_LE(maxDifference(reference, body, 0), 1e-6f);
}

}  // namespace
}  // namespace Tulk

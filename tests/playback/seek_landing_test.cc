// Where a seek really lands, what the item then says the time is, and how
// the song ends after it: the encoder's padding stays cut whether the seek
// was placed exactly or by estimate, and the next song joins seamlessly.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "core/base/main_queue.h"
#include "core/playback/capture_worker.h"
#include "core/playback/playback_controller.h"
#include "core/playback/playback_item.h"
#include "tests/playback/memory_playback_data.h"
#include "tests/playback/recording_delegate.h"
#include "tests/playback/stream_test_song.h"
#include "tests/playback/test_media.h"

namespace Tulk {
namespace {

using TestMedia::Clip;

const float kTolerance = 1e-6f;
// 30 ms of frames.
const double kShownTimeSlack = 1323;

struct SeekCase {
  char const* name;
  Clip const& (*clip)();
  // Bytes present from the start when the seek comes; -1: the whole file.
  int arrived;
  // The data says it has finished only after the song has been played.
  bool endMarkedLate;
};

void PrintTo(SeekCase const& seekCase, std::ostream* out) { *out << seekCase.name; }

class SeekLandingTest : public ::testing::TestWithParam<SeekCase> {};

TEST_P(SeekLandingTest, TheSongEndsWithoutItsPaddingAndTheTimeFollowsTheSound) {
  SeekCase const& seekCase = GetParam();
  Clip const& clip = seekCase.clip();
  std::vector<float> const& reference = TestMedia::referenceDecode(clip);
  boost::shared_ptr<MemoryPlaybackData> data(
      new MemoryPlaybackData(clip.bytes, seekCase.arrived));
  if (seekCase.endMarkedLate) data->markEndLate();
  boost::shared_ptr<PlaybackItem> item = PlaybackItem::create(data);

  // Play a little first, so the seek discards buffered sound.
  std::vector<char> out(4096);
  int played = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (played < 40 * 4096 && std::chrono::steady_clock::now() < deadline) {
    int n = item->getUncompressedDataInto(out.data(), 4096);
    played += n;
    if (n == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  ASSERT_GT(played, 0);

  float const duration = static_cast<float>(reference.size() / 2) / 44100.0f;
  testing::internal::CaptureStderr();
  // A seek beyond what has arrived restarts the transfer there: the bytes
  // before the target never come.
  double shownAtFirstSample = -1;
  std::vector<float> pcm =
      TestMedia::seekAndPull(item, 10.0f, 10.0f / duration, &shownAtFirstSample);
  std::string const noted = testing::internal::GetCapturedStderr();
  EXPECT_EQ("", noted.substr(0, 2000)) << "libmpg123 is quiet";
  ASSERT_FALSE(pcm.empty());

  long long const target = 10LL * 44100;
  long long const landed =
      TestMedia::landingFrame(pcm, reference, target, 40 * TestMedia::kMp3Frame,
                              TestMedia::kSettleFrames);
  ASSERT_GE(landed, 0);
  // Whether the bytes before the target were there (an exact seek) or not
  // (a seek placed by estimate), the time shown is where the sound is.
  EXPECT_LE(std::fabs(shownAtFirstSample * 44100.0 - static_cast<double>(landed)),
            kShownTimeSlack)
      << "landed at " << landed << ", shown " << shownAtFirstSample * 44100.0;
  // The decoder rebuilds its state in the first frames, then plays on
  // sample for sample.
  std::vector<float> settled(pcm.begin() + TestMedia::kSettleFrames * 2, pcm.end());
  EXPECT_LE(TestMedia::maxDifference(settled, reference,
                                     static_cast<size_t>((landed + TestMedia::kSettleFrames) * 2)),
            kTolerance);
  // From the landing on, exactly the rest of the trimmed song: no padding.
  EXPECT_EQ(pcm.size(), reference.size() - static_cast<size_t>(landed * 2));
}

INSTANTIATE_TEST_SUITE_P(
    BitrateAndArrival, SeekLandingTest,
    ::testing::Values(SeekCase{"cbr_all_there", &TestMedia::longSweep, -1, false},
                      SeekCase{"vbr_all_there", &TestMedia::vbrSweep, -1, false},
                      SeekCase{"cbr_beyond_what_arrived", &TestMedia::longSweep, 60000, false},
                      SeekCase{"vbr_beyond_what_arrived", &TestMedia::vbrSweep, 30000, false},
                      SeekCase{"vbr_beyond_what_arrived_end_marked_late", &TestMedia::vbrSweep,
                               30000, true}),
    [](::testing::TestParamInfo<SeekCase> const& info) { return std::string(info.param.name); });

TEST(SeekLandingJoinTest, ASeekInsideAThenTheSwitchToBLeavesNoPaddingAndNoJump) {
  Clip const& first = TestMedia::sineFirstHalf();
  Clip const& second = TestMedia::sineSecondHalf();
  boost::shared_ptr<CaptureWorker> worker(new CaptureWorker(CaptureWorker::kRealTime));
  boost::shared_ptr<PlaybackController> controller = PlaybackController::create(worker);
  boost::shared_ptr<RecordingDelegate> delegate(new RecordingDelegate);
  controller->setDelegate(delegate);
  unsigned const millis = static_cast<unsigned>(first.sourceFrames * 1000 / 44100);
  boost::shared_ptr<StreamTestSong> a(
      new StreamTestSong("a", millis, MemoryPlaybackData::complete(first.bytes)));
  boost::shared_ptr<StreamTestSong> b(new StreamTestSong(
      "b", static_cast<unsigned>(second.sourceFrames * 1000 / 44100),
      MemoryPlaybackData::complete(second.bytes)));
  controller->play(a);
  ASSERT_TRUE(Base::MainQueue::runUntil([&] { return worker->soundCycles() > 20; },
                                        std::chrono::seconds(30)));
  // Beyond what has been decoded, so that the seek is placed from the
  // stream's bytes.
  controller->seekToRatio(0.85f);
  controller->setNext(b, b->playbackData());
  ASSERT_TRUE(Base::MainQueue::runUntil([&] { return delegate->finishedCount() >= 2; },
                                        std::chrono::seconds(60)));
  // The capture keeps the last cycle after the pull that ended B returned.
  Base::MainQueue::runUntil([] { return false; }, std::chrono::milliseconds(200));
  controller->shutdown();
  Base::MainQueue::runPending();

  // The capture ends with B whole, right after A's own last samples: the
  // two files are one sine cut in two, so nothing may stand between them.
  std::vector<float> captured = worker->samples();
  std::vector<float> const& tailA = TestMedia::referenceDecode(first);
  std::vector<float> const& headB = TestMedia::referenceDecode(second);
  size_t const kept = 17640;  // A's last 0.2 seconds, in samples
  ASSERT_GE(captured.size(), headB.size() + kept);
  // B starts where the rest of the capture is B, before the last cycle's
  // fill of zeros.
  long long bStart = -1;
  for (long long at = static_cast<long long>(captured.size() - headB.size());
       at >= 0 && at + CaptureWorker::kFramesPerCycle * 2 >=
                      static_cast<long long>(captured.size() - headB.size());
       at -= 2) {
    if (TestMedia::maxDifference(headB, captured, static_cast<size_t>(at)) <= kTolerance) {
      bStart = at;
      break;
    }
  }
  ASSERT_GE(bStart, static_cast<long long>(kept)) << "B is not heard whole at the end";
  std::vector<float> endOfA(captured.begin() + (bStart - static_cast<long long>(kept)),
                            captured.begin() + bStart);
  EXPECT_LE(TestMedia::maxDifference(endOfA, tailA, tailA.size() - kept), kTolerance)
      << "A's end is not right before B";
}

}  // namespace
}  // namespace Tulk

/*
 * Feeds encoded songs from memory to a PlaybackItem, pulls the decoded PCM out and compares it
 * with a reference decode of the same clip. The in-memory data decides when bytes arrive, stall or
 * fail, which lets the tests steer what the decoder has to work with. Decoding runs alongside the
 * pulls through a ring of about a second, so a pull that returns 0 may only mean that nothing is
 * ready yet. The song is over when a pull returns 0 although the item already reported itself
 * finished. Samples are interleaved stereo floats, hence the factor 2 between frames and samples.
 */
#include "core/playback/playback_item.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "core/base/main_queue.h"
#include "core/playback/i_decoder.h"
#include "tests/playback/memory_playback_data.h"
#include "tests/playback/test_media.h"

namespace Tulk {
namespace {

using TestMedia::Clip;
using TestMedia::maxDifference;
using TestMedia::pullAll;
using TestMedia::referenceDecode;

// The largest difference allowed for a single sample: enough for float rounding, too little to
// hide a shifted or missing sample.
const float kTolerance = 1e-6f;

boost::shared_ptr<PlaybackItem> itemFor(boost::shared_ptr<MemoryPlaybackData> const& data) {
  return PlaybackItem::create(data);
}

// A second is 44100 frames of 8 bytes, 352800 in all. For 333 ms, 44100 * 333 / 1000 is 14685
// whole frames, or 117480 bytes; for 1 ms, 44 frames give 352. Rounding down to frames keeps a
// stereo pair from being split at the ring's edge. A setting of 0 means the default second.
TEST(PlaybackItemTest, BufferSizeIsWholeFramesOfTheMilliseconds) {
  struct Case {
    unsigned millisecs;
    int bytes;
  } cases[] = {
      {0, 352800}, {1000, 352800}, {500, 176400}, {333, 117480}, {1, 352}, {2000, 705600},
  };
  for (auto const& c : cases) {
    int size = PlaybackItem::bufferSizeForMillisecs(c.millisecs);
    EXPECT_EQ(c.bytes, size) << c.millisecs << " ms";
    EXPECT_EQ(0, size % kBytesPerFrame) << c.millisecs << " ms";
  }
  // Nothing set in this process: the default second.
  EXPECT_EQ(352800, PlaybackItem::bufferSize());
}

TEST(PlaybackItemTest, FourMinutesDecodeExactlyAsTheReference) {
  Clip const& clip = TestMedia::longSweep();
  std::vector<float> const& reference = referenceDecode(clip);
  // Checks the reference itself first: if it had the wrong length, agreeing with it would prove
  // nothing about the trimming.
  ASSERT_EQ(static_cast<size_t>(clip.sourceFrames * 2), reference.size());

  auto item = itemFor(MemoryPlaybackData::complete(clip.bytes));
  bool finished = false;
  std::vector<float> pcm = pullAll(item, 240, &finished);
  EXPECT_TRUE(finished);
  ASSERT_EQ(reference.size(), pcm.size()) << "gapless trim must give the source's length";
  EXPECT_LE(maxDifference(pcm, reference, 0), kTolerance);
  // The position counts up to the end of the song once everything has been pulled.
  EXPECT_NEAR(240.0f, item->currentTime(), 0.05f);
}

TEST(PlaybackItemTest, ASongAtAnotherRateIsResampledAsTheReference) {
  Clip const& clip = TestMedia::resampledClip();
  std::vector<float> const& reference = referenceDecode(clip);
  // Two empty results would compare as equal, so the reference must contain sound. Its length is
  // not checked against the source frames, because resampling changes the number of frames.
  ASSERT_FALSE(reference.empty());

  auto item = itemFor(MemoryPlaybackData::complete(clip.bytes));
  bool finished = false;
  std::vector<float> pcm = pullAll(item, 60, &finished);
  EXPECT_TRUE(finished);
  ASSERT_EQ(reference.size(), pcm.size());
  EXPECT_LE(maxDifference(pcm, reference, 0), kTolerance);
}

TEST(PlaybackItemTest, DataArrivingInSmallChunksWithAStallDecodesTheSame) {
  // A song longer than the ring.
  Clip const& song = TestMedia::sineFirstHalf();
  std::vector<float> const& reference = referenceDecode(song);
  auto data = boost::shared_ptr<MemoryPlaybackData>(new MemoryPlaybackData(song.bytes, 0));
  auto item = itemFor(data);
  // Chunks of odd sizes, some shorter than a feed step, stalling once more
  // than the ring's second has come (the decoder holds back the length of
  // the encoder's padding until it knows what follows).
  int const stallAt = static_cast<int>(song.bytes.size() * 3 / 5);
  data->drip(1000, 300, stallAt);

  std::vector<float> pcm;
  std::vector<float> cycle(1024);
  // Keeps a decoder that hangs from hanging the test; if the time runs out, the length check below
  // fails.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool resumed = false;
  while (std::chrono::steady_clock::now() < deadline) {
    // Read before the pull on purpose. If the item finishes between an empty pull and a later
    // check, the last samples could still be in the ring and would be lost.
    bool wasFinished = item->isFinished();
    int n = item->getUncompressedDataInto(reinterpret_cast<char*>(cycle.data()), 4096);
    // n is in bytes and a float has 4, so a full pull of 4096 bytes adds 1024 samples, which are
    // 512 stereo frames.
    pcm.insert(pcm.end(), cycle.begin(), cycle.begin() + n / 4);
    if (n == 0) {
      if (wasFinished) break;
      // Stalled: the item keeps waiting rather than finishing.
      if (!resumed && data->availableFrom(0) >= stallAt &&
          pcm.size() > 0) {
        // Gives the item time to finish wrongly on the stalled data before it is checked.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(item->isFinished());
        data->resume();
        resumed = true;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  }
  // Without this the test could pass without ever having gone through the stall.
  EXPECT_TRUE(resumed);
  ASSERT_EQ(reference.size(), pcm.size());
  EXPECT_LE(maxDifference(pcm, reference, 0), kTolerance);
}

// Playback must not begin with a partly filled ring. The 50 pulls spread over at least 250 ms give
// the decoder ample time to work through the quarter that has arrived, and still nothing may come
// out.
TEST(PlaybackItemTest, FirstPullsAreSilentUntilTheRingIsFull) {
  Clip const& song = TestMedia::sineFirstHalf();
  auto data = boost::shared_ptr<MemoryPlaybackData>(new MemoryPlaybackData(song.bytes, 0));
  auto item = itemFor(data);
  // A quarter of the song: more than nothing, less than a second of PCM.
  data->deliverTo(static_cast<int>(song.bytes.size() / 4));
  std::vector<char> out(4096);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(0, item->getUncompressedDataInto(out.data(), 4096));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  data->deliverAll();
  std::vector<float> pcm = pullAll(item, 30);
  // The empty pulls must not have used up any samples: the full length is still to come.
  EXPECT_EQ(referenceDecode(song).size(), pcm.size());
}

// The ring can never fill with this song, so the end of the data has to release the sound in place
// of a full ring.
TEST(PlaybackItemTest, SongShorterThanTheRingIsHeardWhole) {
  Clip const& clip = TestMedia::shortClip();
  std::vector<float> const& reference = referenceDecode(clip);
  ASSERT_EQ(static_cast<size_t>(clip.sourceFrames * 2), reference.size());
  // Guards the premise: with a longer clip the ring would fill and the case would not be tested.
  ASSERT_LT(reference.size() * sizeof(float), static_cast<size_t>(PlaybackItem::bufferSize()));

  // Arriving in pieces, with the length unknown until the end.
  auto data = boost::shared_ptr<MemoryPlaybackData>(new MemoryPlaybackData(clip.bytes, 0, false));
  auto item = itemFor(data);
  data->drip(700, 200);
  bool finished = false;
  std::vector<float> pcm = pullAll(item, 30, &finished);
  EXPECT_TRUE(finished);
  ASSERT_EQ(reference.size(), pcm.size());
  EXPECT_LE(maxDifference(pcm, reference, 0), kTolerance);
}

using TestMedia::kMp3Frame;
using TestMedia::kSettleFrames;
using TestMedia::landingFrame;
using TestMedia::seekAndPull;

TEST(PlaybackItemTest, SeekToTheMiddleOfADecodedSongIsFrameExact) {
  Clip const& clip = TestMedia::longSweep();
  std::vector<float> const& reference = referenceDecode(clip);
  auto data = MemoryPlaybackData::complete(clip.bytes);
  auto item = itemFor(data);
  // Plays to the end first, so the seek comes to an item that has already finished and must start
  // it again.
  ASSERT_EQ(reference.size(), pullAll(item, 240).size());

  // 120 seconds is half of the 240-second song, which is what the 0.5 says.
  std::vector<float> pcm = seekAndPull(item, 120.0f, 0.5f);
  EXPECT_EQ(1, data->seeks());
  const long long target = 120LL * 44100;
  // A seek in an MP3 lands on a frame boundary rather than on the exact sample, so the landing
  // place is found by matching the sound with the reference near frame 120 * 44100 = 5292000.
  long long landed = landingFrame(pcm, reference, target, 2 * kMp3Frame, kSettleFrames);
  EXPECT_LE(std::llabs(landed - target), kMp3Frame) << "landed at frame " << landed;
  // The first frames after a seek are left out: an MP3 frame depends on the ones before it, so the
  // decoder needs a few until its output is right again.
  std::vector<float> settled(pcm.begin() + kSettleFrames * 2, pcm.end());
  EXPECT_LE(maxDifference(settled, reference, static_cast<size_t>((landed + kSettleFrames) * 2)),
            kTolerance);
  // Landing place and pulled samples together must give the whole song, so nothing is lost or
  // repeated up to the end.
  EXPECT_EQ(reference.size(), static_cast<size_t>(landed * 2) + pcm.size());
}

TEST(PlaybackItemTest, SeekAheadOfTheDecodedDataLandsNearAndPlaysOn) {
  Clip const& clip = TestMedia::longSweep();
  std::vector<float> const& reference = referenceDecode(clip);
  auto data = MemoryPlaybackData::complete(clip.bytes);
  auto item = itemFor(data);

  // Play a little first, so the seek discards buffered PCM.
  std::vector<char> out(4096);
  int played = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // 100 pulls of 4096 bytes are 409600 bytes, more than the ring's 352800, so the decoder has had
  // to refill the ring before the seek.
  while (played < 100 * 4096 && std::chrono::steady_clock::now() < deadline) {
    int n = item->getUncompressedDataInto(out.data(), 4096);
    played += n;
    if (n == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  ASSERT_GT(played, 0);

  std::vector<float> pcm = seekAndPull(item, 120.0f, 0.5f);
  EXPECT_EQ(1, data->seeks());
  // The data must have been asked to move to a later byte, not back to the start.
  EXPECT_GT(data->lastSeek(), 0);
  TestMedia::expectSeekLandsAndPlaysOn(pcm, reference, 120LL * 44100, kTolerance);
}

TEST(PlaybackItemTest, SeekToTheStartReplaysTheSongExactly) {
  Clip const& clip = TestMedia::shortClip();
  std::vector<float> const& reference = referenceDecode(clip);
  auto data = MemoryPlaybackData::complete(clip.bytes);
  auto item = itemFor(data);
  std::vector<float> first = pullAll(item, 30);
  ASSERT_EQ(reference.size(), first.size());

  item->setCurrentTime(0.0f, 0.0f);
  // The seek takes effect later and needs the main queue to run. Pulling before both conditions
  // hold could still meet the old, finished state and yield nothing.
  ASSERT_TRUE(Base::MainQueue::runUntil([&] { return data->seeks() == 1 && item->currentTime() == 0.0f; },
                                        std::chrono::seconds(30)));
  // Feeding resumes at the first audio frame, after the tag frame.
  EXPECT_GT(data->lastSeek(), 0);
  EXPECT_LT(data->lastSeek(), 2000);
  std::vector<float> again = pullAll(item, 30);
  ASSERT_EQ(reference.size(), again.size());
  EXPECT_LE(maxDifference(again, reference, 0), kTolerance);
}

// With only 100 bytes here and no total size, there is no way to turn the time into a byte offset.
// The request is dropped rather than kept for later: even after all data has come, no seek is made
// and the song plays in full.
TEST(PlaybackItemTest, SeekBeforeTheSizeIsKnownIsIgnored) {
  Clip const& clip = TestMedia::shortClip();
  auto data = boost::shared_ptr<MemoryPlaybackData>(new MemoryPlaybackData(clip.bytes, 100, false));
  auto item = itemFor(data);
  item->setCurrentTime(0.1f, 0.5f);
  data->deliverAll();
  std::vector<float> pcm = pullAll(item, 30);
  EXPECT_EQ(0, data->seeks());
  EXPECT_EQ(referenceDecode(clip).size(), pcm.size());
}

TEST(PlaybackItemTest, FailedTransferEndsWithWhatWasDecoded) {
  Clip const& song = TestMedia::sineFirstHalf();
  std::vector<float> const& reference = referenceDecode(song);
  auto data = boost::shared_ptr<MemoryPlaybackData>(new MemoryPlaybackData(song.bytes, 0));
  auto item = itemFor(data);
  data->deliverTo(static_cast<int>(song.bytes.size() / 2));
  // Comes after the delivery, so the half that arrived is there to be decoded when the transfer
  // fails.
  data->fail(404);
  bool finished = false;
  std::vector<float> pcm = pullAll(item, 30, &finished);
  EXPECT_TRUE(finished);
  EXPECT_TRUE(item->isDownloadFinished());
  // The limits are wide because half the bytes need not give exactly half the samples; the
  // comparison below then shows that what did come out is the true beginning of the song.
  ASSERT_GT(pcm.size(), reference.size() / 3);
  ASSERT_LT(pcm.size(), reference.size());
  EXPECT_LE(maxDifference(pcm, reference, 0), kTolerance);
}

// What counts is that the item finishes at all instead of waiting for more. The sample count is
// only bounded by the full clip, since a truncated song still yields its beginning.
TEST(PlaybackItemTest, BadInputEndsCleanly) {
  Clip const& clip = TestMedia::shortClip();
  struct Case {
    char const* name;
    std::string bytes;
    bool knownSize;
  } cases[] = {
      {"truncated MP3", clip.bytes.substr(0, clip.bytes.size() * 2 / 5), true},
      {"truncated MP3, size unknown", clip.bytes.substr(0, clip.bytes.size() * 2 / 5), false},
      {"random bytes", TestMedia::randomBytes(200000), true},
      {"HTML error page", TestMedia::htmlErrorPage(), true},
      {"one byte", std::string(1, '\xff'), true},
      {"MP3 header only", clip.bytes.substr(0, 4), true},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    auto data = boost::shared_ptr<MemoryPlaybackData>(new MemoryPlaybackData(c.bytes, 0, c.knownSize));
    auto item = itemFor(data);
    // Small pieces make the decoder meet the bad input bit by bit, with the end of the data coming
    // last.
    data->drip(333, 100);
    bool finished = false;
    std::vector<float> pcm = pullAll(item, 60, &finished);
    EXPECT_TRUE(finished);
    EXPECT_LT(pcm.size(), referenceDecode(clip).size());
  }
}

// An item made from a null pointer must answer every call here: it is finished from the start,
// gives no bytes, and a seek or speed change leaves its time at 0.
TEST(PlaybackItemTest, ItemWithoutDataIsFinishedAndSilent) {
  auto item = PlaybackItem::create(boost::shared_ptr<IPlaybackData>());
  std::vector<char> out(4096);
  EXPECT_TRUE(item->isFinished());
  EXPECT_TRUE(item->isDownloadFinished());
  EXPECT_EQ(0, item->getUncompressedDataInto(out.data(), 4096));
  item->setCurrentTime(1.0f, 0.5f);
  item->setSpeed(2.0f);
  EXPECT_EQ(0.0f, item->currentTime());
}

}  // namespace
}  // namespace Tulk

namespace Tulk {
namespace {

TEST(PlaybackItemLifetimeTest, AnItemWaitingOnAStalledStreamIsFreedWhenLetGo) {
  // The item registers a waiter with the data that may never be called; it
  // must not keep the item (or the data) alive once its owner lets go.
  Clip const& clip = TestMedia::shortClip();
  auto data = boost::shared_ptr<MemoryPlaybackData>(
      new MemoryPlaybackData(clip.bytes, static_cast<int>(clip.bytes.size() / 4)));
  boost::weak_ptr<PlaybackItem> weakItem;
  // Weak pointers let the test watch both objects without keeping them alive itself.
  boost::weak_ptr<MemoryPlaybackData> weakData = data;
  {
    // The only strong reference the test holds to the item ends with this block, while the item is
    // still waiting for the other three quarters of the clip.
    auto item = itemFor(data);
    weakItem = item;
    std::vector<float> buffer(1024);
    // Pull until the item has decoded what arrived and waits for more.
    for (int i = 0; i < 200; ++i) {
      item->getUncompressedDataInto(reinterpret_cast<char*>(buffer.data()),
                                    static_cast<int>(buffer.size() * sizeof(float)));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  data.reset();
  // Work in progress may hold the item for a moment longer, so its end is awaited for some 5
  // seconds at least before the test gives up.
  for (int i = 0; i < 5000 && !weakItem.expired(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(weakItem.expired());
  EXPECT_TRUE(weakData.expired());
}

}  // namespace
}  // namespace Tulk

// The decode pipeline fed over HTTP: the stand-in serves MP3 files whole or
// as part URLs, PlaybackData downloads them, a PlaybackItem decodes them,
// and the PCM is held against a reference decode of the file.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "core/base/main_queue.h"
#include "core/playback/capture_worker.h"
#include "core/playback/playback_controller.h"
#include "core/playback/playback_data.h"
#include "core/playback/playback_item.h"
#include "tests/playback/recording_delegate.h"
#include "tests/playback/stream_parts.h"
#include "tests/playback/stream_test_song.h"
#include "tests/playback/test_media.h"
#include "standin/standin_server.h"
#include "tests/support/download_test_util.h"

namespace Tulk {
namespace {

using StreamParts::evenCuts;
using StreamParts::partPath;
using StreamParts::serveParts;
using StreamParts::serveWhole;
using TestMedia::Clip;
using TestMedia::kMp3Frame;
using TestMedia::kSettleFrames;
using TestMedia::landingFrame;
using TestMedia::maxDifference;
using TestMedia::pullAll;
using TestMedia::referenceDecode;
using TestMedia::seekAndPull;

typedef std::vector<std::string> Urls;

const float kTolerance = 1e-6f;
// 30 ms of frames: how far the time shown may be from the sound.
const double kShownTimeSlack = 1323;

class StreamEndToEndTest : public ::testing::Test {
 protected:
  StreamEndToEndTest() : _settings(DownloadSettings()) {}

  static boost::shared_ptr<PlaybackData> stream(Urls const& urls) {
    return boost::shared_ptr<PlaybackData>(new PlaybackData(urls, DownloaderFactory()));
  }

  // The URLs of the clip, whole (parts 1) or in parts, under a fresh name.
  Urls serve(Clip const& clip, std::string const& name, int parts) {
    if (parts == 1) return serveWhole(_server, name, clip.bytes);
    return serveParts(_server, name, clip.bytes, evenCuts(clip.bytes.size(), parts));
  }

  // The stand-in path that serves the byte at offset.
  static std::string pathHolding(std::string const& name, Clip const& clip, int parts, size_t offset) {
    if (parts == 1) return "/stream/" + name;
    return partPath(name, offset * parts / clip.bytes.size());
  }

  // The URLs of the clip, with the first `answers` answers holding its
  // middle dripping bytes every interval: the middle has not arrived when a
  // seek asks for it.
  Urls serveWithSlowMiddle(Clip const& clip, std::string const& name, int parts, int answers,
                           int bytes, std::chrono::milliseconds interval) {
    Urls const urls = serve(clip, name, parts);
    Standin::Fault slow;
    slow.count = answers;
    slow.dripBytes = bytes;
    slow.dripInterval = interval;
    _server.setFault(pathHolding(name, clip, parts, clip.bytes.size() / 2), slow);
    return urls;
  }

  // Plays a little of the item, so that a seek then discards buffered PCM.
  static void playALittle(PlaybackItem& item) {
    std::vector<char> out(4096);
    int played = 0;
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (played < 20 * 4096 && std::chrono::steady_clock::now() < deadline) {
      int const n = item.getUncompressedDataInto(out.data(), 4096);
      played += n;
      if (n == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    ASSERT_GT(played, 0);
  }

  std::vector<Standin::RecordedRequest> rangeRequests() {
    std::vector<Standin::RecordedRequest> ranged;
    for (auto const& request : _server.requests()) {
      if (request.hasHeader("Range")) ranged.push_back(request);
    }
    return ranged;
  }

  ScopedDownloadSettings _settings;
  Standin::Server _server;
};

TEST_F(StreamEndToEndTest, FourMinutesDecodeExactlyAsTheReference) {
  Clip const& clip = TestMedia::longSweep();
  std::vector<float> const& reference = referenceDecode(clip);
  ASSERT_EQ(static_cast<size_t>(clip.sourceFrames * 2), reference.size());
  for (int parts : {1, 3}) {
    SCOPED_TRACE(std::to_string(parts) + " part(s)");
    std::string name = "whole" + std::to_string(parts);
    auto data = stream(serve(clip, name, parts));
    auto item = PlaybackItem::create(data);
    bool finished = false;
    std::vector<float> pcm = pullAll(item, 240, &finished);
    EXPECT_TRUE(finished);
    ASSERT_EQ(reference.size(), pcm.size()) << "gapless trim must give the source's length";
    EXPECT_LE(maxDifference(pcm, reference, 0), kTolerance);
    EXPECT_EQ(static_cast<int>(clip.bytes.size()), data->totalSize());
    EXPECT_TRUE(rangeRequests().empty());
    for (int k = 0; k < parts; ++k) {
      std::string path = parts == 1 ? "/stream/" + name : partPath(name, k);
      EXPECT_EQ(1u, _server.requestsTo(path).size()) << path;
    }
  }
}

TEST_F(StreamEndToEndTest, SeekToTheMiddlePlaysOnFromThereWithOneRangeRequest) {
  Clip const& clip = TestMedia::longSweep();
  std::vector<float> const& reference = referenceDecode(clip);
  std::vector<float> whole;
  long long wholeFrom = 0;
  for (int parts : {1, 3}) {
    SCOPED_TRACE(std::to_string(parts) + " part(s)");
    _server.clearLog();
    std::string name = "seek" + std::to_string(parts);
    // The first answer holding the middle comes slowly.
    auto data = stream(serveWithSlowMiddle(clip, name, parts, 1, 16 * 1024,
                                           std::chrono::milliseconds(20)));
    auto item = PlaybackItem::create(data);
    ASSERT_NO_FATAL_FAILURE(playALittle(*item));

    testing::internal::CaptureStdout();
    double shown = -1;
    std::vector<float> pcm = seekAndPull(item, 120.0f, 0.5f, &shown);
    testing::internal::GetCapturedStdout();
    std::vector<Standin::RecordedRequest> ranged = rangeRequests();
    ASSERT_EQ(1u, ranged.size());
    std::string middlePath = pathHolding(name, clip, parts, clip.bytes.size() / 2);
    EXPECT_EQ(middlePath, ranged[0].path);
    // Near the middle of the file; in parts, the same place as an offset
    // within the part that holds it.
    long long from = std::atoll(ranged[0].header("Range").substr(6).c_str());
    long long fileSize = static_cast<long long>(clip.bytes.size());
    if (parts == 1) {
      wholeFrom = from;
      EXPECT_LT(std::llabs(from - fileSize / 2), fileSize / 50) << ranged[0].header("Range");
    } else {
      EXPECT_EQ(wholeFrom - evenCuts(clip.bytes.size(), parts)[0], from);
    }
    TestMedia::expectSeekLandsAndPlaysOn(pcm, reference, 120LL * 44100, kTolerance);
    long long const landed =
        landingFrame(pcm, reference, 120LL * 44100, 40 * kMp3Frame, kSettleFrames);
    EXPECT_LE(std::fabs(shown * 44100.0 - static_cast<double>(landed)), kShownTimeSlack)
        << "the time shown is not the sound's: landed at " << landed;
    // Parts change nothing: the same bytes reach the decoder.
    if (parts == 1) {
      whole = pcm;
    } else {
      ASSERT_EQ(whole.size(), pcm.size());
      EXPECT_LE(maxDifference(pcm, whole, 0), kTolerance);
    }
  }
}

TEST_F(StreamEndToEndTest, AVariableBitrateSeekBeyondWhatArrivedShowsTheTimeOfTheSound) {
  // Frames of different lengths: where the seek lands is known only once
  // the frames after it have been counted to the end of the file.
  Clip const& clip = TestMedia::vbrSweep();
  std::vector<float> const& reference = referenceDecode(clip);
  for (int parts : {1, 3}) {
    SCOPED_TRACE(std::to_string(parts) + " part(s)");
    _server.clearLog();
    std::string name = "vbrseek" + std::to_string(parts);
    // The restarted transfer of the middle comes slowly as well: it takes
    // a while.
    auto data = stream(serveWithSlowMiddle(clip, name, parts, 2, 4 * 1024,
                                           std::chrono::milliseconds(50)));
    auto item = PlaybackItem::create(data);
    ASSERT_NO_FATAL_FAILURE(playALittle(*item));

    testing::internal::CaptureStdout();
    std::vector<float> pcm = seekAndPull(item, 15.0f, 0.5f);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(1u, rangeRequests().size()) << "the seek was placed by estimate";
    // By the song's end the whole file has arrived and the time is placed:
    // taken back to the first sample after the seek.
    Base::MainQueue::runPending();
    double const shown = static_cast<double>(item->currentTime()) -
                         static_cast<double>(pcm.size() / 2) / 44100.0;
    long long const landed = landingFrame(pcm, reference, 15LL * 44100, 40 * kMp3Frame, kSettleFrames);
    ASSERT_GE(landed, 0);
    EXPECT_LE(std::fabs(shown * 44100.0 - static_cast<double>(landed)), kShownTimeSlack)
        << "landed at " << landed << ", shown " << shown * 44100.0;
    EXPECT_EQ(pcm.size(), reference.size() - static_cast<size_t>(landed * 2));
  }
}

TEST_F(StreamEndToEndTest, AStalledPartThatResumesKeepsPlaying) {
  Clip const& clip = TestMedia::sineFirstHalf();
  std::vector<float> const& reference = referenceDecode(clip);
  Urls urls = serve(clip, "stall", 3);
  int lastCut = evenCuts(clip.bytes.size(), 3)[1];
  // The last part stops after a few frames' bytes until released: by then
  // more than a ring of PCM has been decoded, so sound has started.
  const int stallAt = 2000;
  Standin::Fault stall;
  stall.count = 1;
  stall.stallAfterBytes = stallAt;
  _server.setFault(partPath("stall", 2), stall);
  auto data = stream(urls);
  auto item = PlaybackItem::create(data);

  std::vector<float> pcm;
  std::vector<float> cycle(1024);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  auto silentSince = std::chrono::steady_clock::now();
  bool released = false;
  while (std::chrono::steady_clock::now() < deadline) {
    bool wasFinished = item->isFinished();
    int n = item->getUncompressedDataInto(reinterpret_cast<char*>(cycle.data()), 4096);
    pcm.insert(pcm.end(), cycle.begin(), cycle.begin() + n / 4);
    auto now = std::chrono::steady_clock::now();
    if (n > 0) silentSince = now;
    if (n == 0 && wasFinished) break;
    bool stalled = !pcm.empty() && data->availableFrom(lastCut) >= stallAt &&
                   now - silentSince > std::chrono::milliseconds(300);
    if (!released && stalled) {
      // Played what arrived, then silence; the song is not over.
      EXPECT_FALSE(item->isFinished());
      EXPECT_FALSE(data->isFinished());
      EXPECT_LT(pcm.size(), reference.size());
      ASSERT_TRUE(eventually([&] {
        _server.releaseStalls();
        return data->availableFrom(lastCut) > stallAt;
      }));
      released = true;
    }
    if (n == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  EXPECT_TRUE(released);
  ASSERT_EQ(reference.size(), pcm.size());
  EXPECT_LE(maxDifference(pcm, reference, 0), kTolerance);
}

TEST_F(StreamEndToEndTest, BadStreamsEndTheItemCleanly) {
  Clip const& clip = TestMedia::shortClip();
  struct Case {
    char const* name;
    std::string bytes;
    int parts;
    std::string contentType;
    int failStatus;  // of every answer; 0: served well
  } cases[] = {
      {"truncated MP3", clip.bytes.substr(0, clip.bytes.size() * 2 / 5), 1, "audio/mpeg", 0},
      {"random bytes", TestMedia::randomBytes(200000), 3, "audio/mpeg", 0},
      {"HTML error page", TestMedia::htmlErrorPage(), 1, "text/html", 0},
      {"HTML error page in parts", TestMedia::htmlErrorPage(), 3, "text/html", 0},
      {"refused", clip.bytes, 1, "audio/mpeg", 403},
  };
  int index = 0;
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    std::string name = "bad" + std::to_string(index++);
    Urls urls = c.parts == 1 ? serveWhole(_server, name, c.bytes, c.contentType)
                             : serveParts(_server, name, c.bytes, evenCuts(c.bytes.size(), c.parts));
    if (c.failStatus) {
      Standin::Fault refuse;
      refuse.failStatus = c.failStatus;
      _server.setFault("/stream/" + name, refuse);
    }
    auto item = PlaybackItem::create(stream(urls));
    bool finished = false;
    std::vector<float> pcm = pullAll(item, 60, &finished);
    EXPECT_TRUE(finished);
    EXPECT_LT(pcm.size(), referenceDecode(clip).size());
  }
}

TEST_F(StreamEndToEndTest, APartShorterThanItsRangeEndsTheItemWithWhatCame) {
  Clip const& clip = TestMedia::sineFirstHalf();
  std::vector<float> const& reference = referenceDecode(clip);
  std::vector<int> cuts = evenCuts(clip.bytes.size(), 3);
  Urls urls = serveParts(_server, "short", clip.bytes, cuts);
  // The last part's answer stops half way through the range its URL names.
  int lastSize = static_cast<int>(clip.bytes.size()) - cuts[1];
  _server.serveBytes(partPath("short", 2), clip.bytes.substr(cuts[1], lastSize / 2));
  auto data = stream(urls);
  auto item = PlaybackItem::create(data);
  bool finished = false;
  std::vector<float> pcm = pullAll(item, 60, &finished);
  EXPECT_TRUE(finished);
  EXPECT_GT(pcm.size(), reference.size() / 2);
  EXPECT_LT(pcm.size(), reference.size());
  // What was heard is the song's start, sample by sample, but for the
  // frame cut off at the end.
  std::vector<float> head(pcm.begin(), pcm.end() - std::min(pcm.size(), size_t(2 * 2 * kMp3Frame)));
  EXPECT_LE(maxDifference(head, reference, 0), kTolerance);
}

class StreamControllerTest : public StreamEndToEndTest {
 protected:
  void SetUp() override {
    _worker.reset(new CaptureWorker(CaptureWorker::kAsFastAsPossible));
    _controller = PlaybackController::create(_worker);
    _delegate.reset(new RecordingDelegate);
    _controller->setDelegate(_delegate);
  }
  void TearDown() override {
    _controller->shutdown();
    Base::MainQueue::runPending();
  }

  boost::shared_ptr<CaptureWorker> _worker;
  boost::shared_ptr<PlaybackController> _controller;
  boost::shared_ptr<RecordingDelegate> _delegate;
};

TEST_F(StreamControllerTest, AFailedPartFinishesTheSongAndThePreparedOnePlays) {
  Clip const& first = TestMedia::sineFirstHalf();
  Clip const& second = TestMedia::shortClip();
  Urls firstUrls = serve(first, "a", 3);
  Standin::Fault gone;
  gone.failStatus = 503;
  _server.setFault(partPath("a", 2), gone);
  auto a = boost::shared_ptr<StreamTestSong>(new StreamTestSong("a", 3000, stream(firstUrls)));
  auto b = boost::shared_ptr<StreamTestSong>(new StreamTestSong("b", 200, stream(serve(second, "b", 1))));
  _controller->setNext(b, b->playbackData());
  _controller->play(a);
  ASSERT_TRUE(Base::MainQueue::runUntil([&] { return _delegate->finishedCount() >= 2; },
                                        std::chrono::seconds(60)));
  EXPECT_EQ(a, _delegate->finished()[0]);
  EXPECT_EQ(b, _delegate->finished()[1]);
  EXPECT_EQ(1, a->playbackData()->hasFailed());
  size_t heard = _worker->samples().size();
  EXPECT_GE(heard, referenceDecode(second).size()) << "the second song whole";
  EXPECT_LT(heard, referenceDecode(first).size() + referenceDecode(second).size())
      << "the first without its failed part";
}

}  // namespace
}  // namespace Tulk

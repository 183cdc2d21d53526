#include "core/playback/playback_data.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "tests/playback/stream_parts.h"
#include "standin/standin_server.h"
#include "tests/support/download_test_util.h"

namespace Tulk {
namespace {

using StreamParts::partPath;
using StreamParts::serveParts;

typedef std::vector<std::string> Urls;

// Holds 3000 known bytes and the server that hands them out, so that an expected value can be
// computed from an offset alone. The PlaybackData is a local of each test and therefore lets go
// before the server member is destroyed.
class PlaybackDataTest : public ::testing::Test {
 protected:
  PlaybackDataTest() : _bytes(Standin::Server::patternBytes(3000, 5)), _settings(DownloadSettings()) {}

  boost::shared_ptr<PlaybackData> make(Urls const& urls) {
    return boost::shared_ptr<PlaybackData>(new PlaybackData(urls, DownloaderFactory()));
  }

  // Three parts of 1000 bytes: range=0-999, 1000-1999, 2000-2999.
  boost::shared_ptr<PlaybackData> threeParts(std::vector<long long> const& expiries = {}) {
    // The numbers are cut points within the file, not sizes: two cuts give three parts, and the
    // last part runs to the end. Expiries, when given, are one per part.
    return make(serveParts(_server, "s", _bytes, {1000, 2000}, expiries));
  }

  // Reads every byte from offset on, the way the decoder does.
  static std::string readFrom(IAsyncData& data, int offset) {
    std::string bytes;
    for (;;) {
      int at = offset + static_cast<int>(bytes.size());
      if (data.availableFrom(at) <= 0) {
        // The second look at availableFrom matters: the last bytes may arrive between the first
        // look and isFinished, and stopping on isFinished alone would lose them.
        if (data.isFinished() && data.availableFrom(at) <= 0) break;
        data.waitSync(at);
        continue;
      }
      // One access yields only a contiguous piece that ends with its part at the latest, so the
      // loop comes back for the next part at the new offset.
      data.access(at, [&](char const* p, int count) { bytes.append(p, count); });
    }
    return bytes;
  }

  size_t requestsTo(size_t part) { return _server.requestsTo(partPath("s", part)).size(); }

  std::string const _bytes;
  ScopedDownloadSettings _settings;
  Standin::Server _server;
};

TEST_F(PlaybackDataTest, PartsCoverTheFileWithoutGapOrOverlap) {
  auto data = threeParts();
  ASSERT_EQ(3u, data->partCount());
  // The ends are exclusive: each part's end equals the next part's start, which rules out both a
  // gap and an overlap.
  std::vector<std::pair<int, int>> spans{{0, 1000}, {1000, 2000}, {2000, 3000}};
  EXPECT_EQ(spans, data->ranges());
  EXPECT_EQ(3000, data->totalSize()) << "the last part keeps its last byte";

  // Every offset belongs to one part, the first and last byte of each part
  // included.
  EXPECT_TRUE(readFrom(*data, 0) == _bytes);
  for (int offset : {0, 999, 1000, 1500, 1999, 2000, 2999}) {
    std::string one;
    data->access(offset, [&](char const* p, int count) { one.assign(p, count); });
    ASSERT_FALSE(one.empty()) << offset;
    EXPECT_EQ(_bytes[offset], one[0]) << offset;
    // For offset 1500 this is (1 + 1) * 1000 = 2000, so 500 bytes are expected. For 999 it is
    // 1000, leaving a single byte, while 1000 already belongs to the next part and gives a full
    // 1000.
    int partEnd = (offset / 1000 + 1) * 1000;
    EXPECT_EQ(partEnd - offset, static_cast<int>(one.size())) << "one part's bytes at " << offset;
    EXPECT_EQ(partEnd - offset, data->availableFrom(offset)) << offset;
  }
  EXPECT_TRUE(data->isFinished());
  EXPECT_EQ(0, data->hasFailed());
  EXPECT_EQ(0, data->status());
  // Neither the full read nor the scattered accesses may cause a second request.
  for (size_t k = 0; k < 3; ++k) EXPECT_EQ(1u, requestsTo(k)) << "part " << k;
}

// 3000 is one past the last byte, the nearest offset that must read nothing; 1 << 30 lies far
// outside every part.
TEST_F(PlaybackDataTest, OffsetsBeyondTheEndAreReachedAtOnceAndReadNothing) {
  auto data = threeParts();
  ASSERT_TRUE(eventually([&] { return data->isFinished(); }));
  for (int offset : {3000, 3001, 1 << 30}) {
    EXPECT_EQ(0, data->availableFrom(offset));
    bool called = false;
    // The callback has to run inside this call: the flag is a plain local that is checked on the
    // next line.
    data->whenReached(offset, [&] { called = true; });
    EXPECT_TRUE(called) << offset;
    bool read = false;
    data->access(offset, [&](char const*, int) { read = true; });
    EXPECT_FALSE(read) << offset;
  }
}

// In the first row the third delay is 125 - 110 = 15, and the last difference, 200 - 125 = 75, is
// held at 28. The second part gets 0 although its expiry is 10 later, since the first two parts
// start together. A missing expiry counts as 0 and can make a delay negative.
TEST_F(PlaybackDataTest, StartDelaysFollowTheExpireDifferences) {
  struct Case {
    char const* name;
    std::vector<long long> expiries;
    std::vector<long long> delays;
  } cases[] = {
      {"steps, the last capped", {100, 110, 125, 200}, {0, 0, 15, 28}},
      {"gaps", {100, 0, 130, 0}, {0, 0, 28, -30}},
      {"the same", {100, 100, 100, 100}, {0, 0, 0, 0}},
      {"none", {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (auto const& c : cases) {
    auto data = make(serveParts(_server, "d", _bytes, {500, 1000, 2000}, c.expiries));
    EXPECT_EQ(c.delays, data->startDelays()) << c.name;
  }
}

TEST_F(PlaybackDataTest, PartsStartAsTheExpireDifferencesSay) {
  // Part 1 never finishes, so the watcher keeps to it: a watcher that first
  // looks after the first parts have finished (a late thread on a loaded
  // machine) would rightly start part 2 at once.
  Standin::Fault stall;
  stall.stallAfterBytes = 500;
  _server.setFault(partPath("s", 1), stall);
  // Taken before construction, so a slow machine can only make the measured starts later and the
  // lower bounds below still hold.
  auto begun = std::chrono::steady_clock::now();
  // Delays 0, 0, 1 and 1 second.
  auto data = make(serveParts(_server, "s", Standin::Server::patternBytes(4000, 3), {1000, 2000, 3000},
                              {5000, 5000, 5001, 5002}));
  // This has to succeed before startOf is used, because startOf takes the first recorded request
  // of a part without checking that there is one.
  ASSERT_TRUE(eventually([&] {
    return requestsTo(0) >= 1 && requestsTo(1) >= 1 && requestsTo(2) >= 1 && requestsTo(3) == 1;
  }));
  auto startOf = [&](size_t k) { return _server.requestsTo(partPath("s", k))[0].time - begun; };
  // The first two at once, then one a second.
  EXPECT_LT(startOf(0), startOf(2));
  EXPECT_LT(startOf(1), startOf(2));
  EXPECT_GE(startOf(2), std::chrono::seconds(1));
  // The delays add up: part 3 waits its one second after part 2 has waited its own.
  EXPECT_GE(startOf(3), std::chrono::seconds(2));
  _server.releaseStalls();
}

TEST_F(PlaybackDataTest, ReadingPastTheMiddleOfAPartStartsTheNext) {
  // Part 1 never finishes, so the watcher keeps to it; part 2 waits 28 s.
  Standin::Fault stall;
  stall.stallAfterBytes = 900;
  _server.setFault(partPath("s", 1), stall);
  auto data = threeParts({100, 100, 200});
  // Part 1 begins at 1000 and stalls after 900 bytes, so everything up to offset 1899 is here
  // before the accesses begin.
  ASSERT_TRUE(eventually([&] { return data->availableFrom(1000) >= 900; }));
  data->access(1400, [](char const*, int) {});
  // That a request does not come can only be checked by giving it time to appear.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(0u, requestsTo(2)) << "1400 is before the middle of part 1";
  std::string bytes;
  // The middle of part 1 is 1500, so this access is past it and should start part 2 long before
  // its delay is over. The bytes from 1600 to 1899 are the 300 that have arrived.
  data->access(1600, [&](char const* p, int count) { bytes.assign(p, count); });
  EXPECT_TRUE(bytes == _bytes.substr(1600, 300));
  EXPECT_TRUE(eventually([&] { return requestsTo(2) == 1; }));
  _server.releaseStalls();
}

TEST_F(PlaybackDataTest, SeekRestartsThePartThatHoldsTheOffset) {
  // Four parts; part 1 arrives slowly, so the seek has to restart it.
  std::string bytes = Standin::Server::patternBytes(400000, 9);
  Standin::Fault drip;
  // Only the first request is slowed. At 1000 bytes every 50 ms the whole part would take about 5
  // seconds, while the restarted request runs at full speed.
  drip.count = 1;
  drip.dripBytes = 1000;
  drip.dripInterval = std::chrono::milliseconds(50);
  _server.setFault(partPath("s", 1), drip);
  testing::internal::CaptureStdout();
  auto data = make(serveParts(_server, "s", bytes, {100000, 200000, 300000}, {10, 10, 11, 11}));
  // The seek must meet a transfer that is already under way; otherwise part 1 might be requested
  // just once and no restart would be seen.
  ASSERT_TRUE(eventually([&] { return requestsTo(1) == 1; }));
  data->seek(150000);
  EXPECT_TRUE(readFrom(*data, 150000) == bytes.substr(150000));
  testing::internal::GetCapturedStdout();
  std::vector<Standin::RecordedRequest> part1 = _server.requestsTo(partPath("s", 1));
  ASSERT_EQ(2u, part1.size());
  // Part 1 starts at 100000 in the file, so the seek to 150000 becomes 150000 - 100000 = 50000 in
  // the request.
  EXPECT_EQ("bytes=50000-", part1[1].header("Range")) << "an offset within the part";
  for (size_t k : {0, 2, 3}) {
    for (auto const& request : _server.requestsTo(partPath("s", k))) {
      EXPECT_FALSE(request.hasHeader("Range")) << "part " << k;
    }
  }
}

TEST_F(PlaybackDataTest, OneUrlWithoutRangeLearnsItsSizeAndPassesOffsetsOn) {
  Urls urls = StreamParts::serveWhole(_server, "w", _bytes);
  Standin::Fault stall;
  stall.count = 1;
  // Holding back the headers keeps the size unknown, so the empty range and the zero size can be
  // checked without a race.
  stall.stallBeforeHeaders = true;
  _server.setFault("/stream/w", stall);
  auto data = make(urls);
  std::vector<std::pair<int, int>> none{{0, 0}};
  EXPECT_EQ(none, data->ranges());
  EXPECT_EQ(0, data->totalSize()) << "unknown until the answer";
  // Atomic because the callback comes later, while this thread is polling the flag.
  std::atomic<bool> reached(false);
  data->whenReached(2500, [&] { reached = true; });
  EXPECT_FALSE(reached);
  // Released until it goes on: the request may reach its stall only now.
  ASSERT_TRUE(eventually([&] {
    _server.releaseStalls();
    return reached.load();
  }));
  EXPECT_EQ(3000, data->totalSize());
  EXPECT_TRUE(readFrom(*data, 2500) == _bytes.substr(2500));
  // A byte already here: nothing is asked for again.
  data->seek(10);
  EXPECT_TRUE(readFrom(*data, 10) == _bytes.substr(10));
  EXPECT_EQ(1u, _server.requestsTo("/stream/w").size());
}

// The waiter's offset 2500 lies in part 2, which is refused. Part 1 is held before its headers, so
// the data can only count as finished because one failure ends the whole, not because the other
// parts are done.
TEST_F(PlaybackDataTest, AFailedPartFinishesTheWholeAndReleasesWaiters) {
  Standin::Fault gone;
  gone.failStatus = 403;
  _server.setFault(partPath("s", 2), gone);
  Standin::Fault stall;
  stall.stallBeforeHeaders = true;
  _server.setFault(partPath("s", 1), stall);
  auto data = threeParts();
  std::atomic<bool> reached(false);
  data->whenReached(2500, [&] { reached = true; });
  ASSERT_TRUE(eventually([&] { return data->isFinished(); }));
  EXPECT_EQ(1, data->hasFailed());
  // The waiter may be called slightly after isFinished turns true, so this is waited for as well.
  EXPECT_TRUE(eventually([&] { return reached.load(); }));
  _server.releaseStalls();
}

TEST_F(PlaybackDataTest, NoUrlsIsFinishedAndEmpty) {
  int before = PlaybackData::runningThreads();  // earlier tests' may still end
  auto data = make(Urls());
  // The count covers the whole process, so it is compared with the earlier value; it may drop as
  // older threads end, but must not rise.
  EXPECT_LE(PlaybackData::runningThreads(), before) << "nothing to watch";
  EXPECT_TRUE(data->isFinished());
  EXPECT_EQ(0, data->hasFailed());
  EXPECT_EQ(0, data->totalSize());
  bool called = false;
  data->whenReached(0, [&] { called = true; });
  EXPECT_TRUE(called);
  // With no part to hold the offset, the seek has to return without doing anything.
  data->seek(100);
}

TEST_F(PlaybackDataTest, ItsThreadsEndOnceItIsReleased) {
  {
    // Part 2 is due 105 - 100 = 5 seconds later, so its start thread is still waiting when the
    // data is let go.
    auto data = threeParts({100, 100, 105});
    EXPECT_GE(PlaybackData::runningThreads(), 2) << "the watcher and a start thread";
    data->seek(1500);
    testing::internal::CaptureStdout();
    testing::internal::GetCapturedStdout();
  }
  // Ten seconds leave room for a start thread that sleeps through its full delay. Zero also
  // requires the threads of earlier tests to be gone.
  EXPECT_TRUE(eventually([] { return PlaybackData::runningThreads() == 0; }, std::chrono::seconds(10)))
      << PlaybackData::runningThreads();
}

}  // namespace
}  // namespace Tulk

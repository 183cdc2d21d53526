/*
 * Runs a seekable download against a local HTTP server and checks two things: that the bytes read
 * at an offset equal the same slice of the served resource, and which requests the server
 * recorded. The fixture owns the server, the resource and the default download settings. Each test
 * creates a download, seeks or starts it, reads or waits for the end, and then counts the requests
 * that carried a Range header. A last test checks that the plain factory also sends nothing until
 * the download is waited on.
 */
#include "core/playback/seekable_downloader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/playback/downloader_factory.h"
#include "standin/standin_server.h"
#include "tests/support/download_test_util.h"

namespace Tulk {
namespace {

typedef std::map<std::string, std::string> Headers;

class SeekableDownloaderTest : public ::testing::Test {
 protected:
  static constexpr int kSize = 5 * 1000 * 1000;

  SeekableDownloaderTest()
      : _bytes(Standin::Server::patternBytes(kSize, 11)),
        _settings(DownloadSettings()) {
    _server.serveBytes("/song.mp3", _bytes, "audio/mpeg");
  }

  boost::shared_ptr<ISeekDownloader> create(
      Headers const& headers = Headers()) {
    return SeekableDownloader::create(_server.url("/song.mp3"), headers);
  }

  // Reads len bytes at offset the way the decoder does: wait, then access.
  static std::string read(IAsyncData& data, int offset, int length) {
    std::string bytes;
    // Each pass resumes after what has been collected: with 600 bytes read from 4000000, the next
    // wait and access are at 4000600. A failed or finished download ends the loop early, so the
    // result can be shorter than length and a comparison with the full slice then fails.
    while (static_cast<int>(bytes.size()) < length) {
      int at = offset + static_cast<int>(bytes.size());
      data.waitSync(at);
      if (data.hasFailed()) break;
      // A restarted transfer refills its buffer: wait again unless done.
      if (data.availableFrom(at) <= 0) {
        if (data.isFinished()) break;
        continue;
      }
      // access can hand over more than was asked for, so the append is cut to the bytes still
      // missing.
      data.access(at, [&](char const* p, int count) {
        bytes.append(p,
                     std::min(count, length - static_cast<int>(bytes.size())));
      });
    }
    return bytes;
  }

  std::vector<Standin::RecordedRequest> ranged() {
    std::vector<Standin::RecordedRequest> found;
    for (auto const& request : _server.requestsTo("/song.mp3")) {
      if (request.hasHeader("Range")) found.push_back(request);
    }
    return found;
  }

  // Members are built in this order and destroyed in reverse, so the server goes away before the
  // settings and the bytes.
  std::string const _bytes;
  ScopedDownloadSettings _settings;
  Standin::Server _server;
};

TEST_F(SeekableDownloaderTest, FirstRequestHasNoRangeAndStartsOnDemand) {
  boost::shared_ptr<ISeekDownloader> download = create({{"Cookie", "c=1"}});
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(_server.requests().empty()) << "nothing before a start";
  // Nothing here calls start(): the read itself makes the download send its request.
  EXPECT_TRUE(read(*download, 0, 1000) == _bytes.substr(0, 1000));
  std::vector<Standin::RecordedRequest> seen = _server.requestsTo("/song.mp3");
  ASSERT_EQ(1u, seen.size());
  EXPECT_FALSE(seen[0].hasHeader("Range"));
  EXPECT_EQ("c=1", seen[0].header("Cookie"));
}

TEST_F(SeekableDownloaderTest, ASeekFarAheadSendsOneRangeRequest) {
  // The first transfer drips, so 4,000,000 is far from arrived.
  Standin::Fault drip;
  // 16 KiB every 20 ms is about 0.8 MB a second, so byte 4000000 would take nearly 5 seconds to
  // arrive. Reading 100 bytes before the fault is cleared makes sure the first request was
  // answered under it.
  drip.dripBytes = 16 * 1024;
  drip.dripInterval = std::chrono::milliseconds(20);
  _server.setFault("/song.mp3", drip);
  boost::shared_ptr<ISeekDownloader> download = create({{"Cookie", "c=1"}});
  EXPECT_TRUE(read(*download, 0, 100) == _bytes.substr(0, 100));
  _server.clearFault("/song.mp3");

  download->seek(4000000);
  EXPECT_TRUE(read(*download, 4000000, kSize - 4000000) ==
              _bytes.substr(4000000));
  // A second read further on is served by the same transfer; the count of one Range request below
  // covers it too.
  EXPECT_TRUE(read(*download, 4500000, 10) == _bytes.substr(4500000, 10));
  ASSERT_TRUE(eventually([&] { return download->isFinished(); }));
  EXPECT_EQ(0, download->hasFailed());
  EXPECT_EQ(kSize, download->totalSize()) << "the whole resource's size";

  std::vector<Standin::RecordedRequest> withRange = ranged();
  ASSERT_EQ(1u, withRange.size());
  EXPECT_EQ("bytes=4000000-", withRange[0].header("Range"));
  EXPECT_EQ("c=1", withRange[0].header("Cookie"));
}

TEST_F(SeekableDownloaderTest, ASeekIntoBufferedBytesSendsNothing) {
  boost::shared_ptr<ISeekDownloader> download = create();
  download->start();
  ASSERT_TRUE(eventually([&] { return download->isFinished(); }));
  // The printed line shows which way the seek went, so the capture has to begin before the call.
  testing::internal::CaptureStdout();
  download->seek(3000000);
  EXPECT_EQ("not seek. seeking to 3000000\n", testing::internal::GetCapturedStdout());
  EXPECT_TRUE(read(*download, 3000000, 1000) == _bytes.substr(3000000, 1000));
  EXPECT_TRUE(ranged().empty());
  EXPECT_EQ(1u, _server.requestsTo("/song.mp3").size());
}

TEST_F(SeekableDownloaderTest, ASeekBeforeTheStartOffsetRestarts) {
  boost::shared_ptr<ISeekDownloader> download = create();
  testing::internal::CaptureStdout();
  // The download was never started, so this seek makes the first request and the buffer begins at
  // 4000000. Byte 1000 lies before that and would never arrive by waiting, hence the second
  // request.
  download->seek(4000000);
  ASSERT_TRUE(eventually([&] { return download->isFinished(); }));
  download->seek(1000);
  EXPECT_EQ("do seek\ndo seek\n", testing::internal::GetCapturedStdout());
  EXPECT_TRUE(read(*download, 1000, 5000) == _bytes.substr(1000, 5000));
  std::vector<Standin::RecordedRequest> withRange = ranged();
  ASSERT_EQ(2u, withRange.size());
  EXPECT_EQ("bytes=1000-", withRange[1].header("Range"));
}

TEST_F(SeekableDownloaderTest, OffsetsAreForwardedRelativeToTheStart) {
  boost::shared_ptr<ISeekDownloader> download = create();
  download->seek(5000);
  ASSERT_TRUE(eventually([&] { return download->isFinished(); }));
  // Callers keep using offsets in the whole resource. After a seek to 5000 the buffer holds
  // 4995000 bytes, its first byte is offset 5000, and offset 5200 is its byte 200.
  EXPECT_EQ(kSize - 5000, download->availableFrom(5000));
  EXPECT_EQ(0, download->availableFrom(kSize));
  std::string at5200;
  download->access(5200,
                   [&](char const* p, int count) { at5200.assign(p, count); });
  EXPECT_TRUE(at5200 == _bytes.substr(5200));
  std::atomic<bool> called(false);
  // The offset is already there, so the callback has to run before whenReached returns; nothing
  // waits for it.
  download->whenReached(5000, [&called] { called = true; });
  EXPECT_TRUE(called);
}

TEST_F(SeekableDownloaderTest, TotalSizeCountsFromTheStartOffset) {
  _server.serveBytes("/small", _bytes.substr(0, 1000));
  boost::shared_ptr<ISeekDownloader> download =
      SeekableDownloader::create(_server.url("/small"), Headers());
  download->seek(200);
  ASSERT_TRUE(eventually([&] { return download->isFinished(); }));
  // The 200 bytes skipped plus the 800 received give 1000.
  EXPECT_EQ(1000, download->totalSize());
}

TEST_F(SeekableDownloaderTest, ACallersRangeIsKept) {
  boost::shared_ptr<ISeekDownloader> download =
      create({{"Range", "bytes=10-"}});
  // The seek would ask for bytes=300-, but a Range header given at creation takes its place.
  download->seek(300);
  ASSERT_TRUE(eventually([&] { return download->isFinished(); }));
  std::vector<Standin::RecordedRequest> withRange = ranged();
  ASSERT_EQ(1u, withRange.size());
  EXPECT_EQ("bytes=10-", withRange[0].header("Range"));
}

TEST_F(SeekableDownloaderTest, VpnModeNeverRestarts) {
  DownloadSettings vpn;
  vpn.vpnMode = true;
  ScopedDownloadSettings scoped(vpn);
  boost::shared_ptr<ISeekDownloader> download = create();
  testing::internal::CaptureStdout();
  download->seek(4000000);
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
  // With no restart, the read waits until the transfer from byte 0 has come as far as 4000000.
  EXPECT_TRUE(read(*download, 4000000, 100) == _bytes.substr(4000000, 100));
  EXPECT_TRUE(ranged().empty());
}

// A restart of a seek download must ask for the same offset again: bytes
// from 0 in a buffer standing for 4,000,000 would be corrupt audio.
TEST_F(SeekableDownloaderTest, ARetriedSeekDownloadKeepsItsOffset) {
  DownloadSettings retry;
  retry.httpRetryCount = 1;
  ScopedDownloadSettings scoped(retry);
  Standin::Fault cut;
  // Only one answer is cut, after 100000 bytes. The seek comes before any start, so that answer is
  // the one to the Range request, and the single retry is served whole.
  cut.count = 1;
  cut.dropAfterBytes = 100000;
  _server.setFault("/song.mp3", cut);
  boost::shared_ptr<ISeekDownloader> download = create();
  download->seek(4000000);
  std::string got = read(*download, 4000000, kSize - 4000000);
  std::string want = _bytes.substr(4000000);
  // Index of the first differing byte, or the shorter length if one string begins the other; it is
  // only used in the failure message.
  std::size_t diff = 0;
  while (diff < got.size() && diff < want.size() && got[diff] == want[diff])
    ++diff;
  EXPECT_TRUE(got == want) << got.size() << " first diff " << diff;
  ASSERT_TRUE(eventually([&] { return download->isFinished(); }));
  EXPECT_EQ(0, download->hasFailed());
  EXPECT_EQ(kSize, download->totalSize());
  std::vector<Standin::RecordedRequest> withRange = ranged();
  ASSERT_EQ(2u, withRange.size()) << "one cut off, one restart";
  for (auto const& request : withRange) {
    EXPECT_EQ("bytes=4000000-", request.header("Range"));
  }
}

TEST_F(SeekableDownloaderTest, ReadersSeeAConsistentTransferDuringSeeks) {
  boost::shared_ptr<ISeekDownloader> download = create();
  download->start();
  std::atomic<bool> stop(false);
  // The reader checks no values; it calls the getters and start() while the seeks replace the
  // transfer underneath.
  std::thread reader([&] {
    while (!stop) {
      download->availableFrom(1000);
      download->isFinished();
      download->hasFailed();
      download->totalSize();
      download->start();
    }
  });
  // Whether a seek restarts depends on how much has arrived by then, so its output is swallowed
  // and not compared.
  testing::internal::CaptureStdout();
  for (int offset : {4000000, 100, 2500000, 4900000, 50}) {
    download->seek(offset);
    // EXPECT and not ASSERT: returning from here with the reader still joinable would terminate
    // the program.
    EXPECT_TRUE(read(*download, offset, 100) == _bytes.substr(offset, 100));
  }
  testing::internal::GetCapturedStdout();
  // The reader loops until this is set, and it uses locals by reference, so it must be joined
  // before they go.
  stop = true;
  reader.join();
}

TEST(DownloaderFactoryTest, MakesAnUnstartedGetWithTheHeaders) {
  Standin::Server server;
  server.serveBytes("/art.jpg", "jpeg bytes");
  DownloaderFactory factory;
  boost::shared_ptr<IDownloader> download =
      factory.create(server.url("/art.jpg"), {{"Cookie", "a=b"}});
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(server.requests().empty());
  // Waiting is enough to send the request; start() is never called.
  download->waitFinished();
  EXPECT_EQ("jpeg bytes", readAll(*download));
  ASSERT_EQ(1u, server.requests().size());
  EXPECT_EQ("GET", server.requests()[0].method);
  EXPECT_EQ("a=b", server.requests()[0].header("Cookie"));
}

}  // namespace
}  // namespace Tulk

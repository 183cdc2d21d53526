/*
 * Runs the HTTP downloader against a web server that the test itself starts and compares what
 * arrives with what was served. The fixture offers 300000 patterned bytes under "/file"; a test
 * may first lay a fault or a route on the server, then creates a downloader, sets it going and
 * polls until it is finished. Results are read after that, because the transfer runs on another
 * thread; tests of a running transfer poll for its first progress instead. Failure code 0 means
 * success, 1 a broken or refused connection, and other values are the HTTP status or kTooLarge.
 */
#include "core/linux/curl_http_downloader.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/base/executor_pool.h"
#include "core/contracts/downloads.h"
#include "tests/linux/test_helpers.h"
#include "standin/standin_server.h"
#include "tests/support/download_test_util.h"

namespace Tulk {
namespace {

typedef std::map<std::string, std::string> Headers;

class CurlHttpDownloaderTest : public ::testing::Test {
 protected:
  // The size matters to later tests: a limit of 300000 must just let the body through, one of
  // 100000 must not, and an offset of 1000 leaves 299000 bytes.
  CurlHttpDownloaderTest() : _bytes(Standin::Server::patternBytes(300000)) {
    _server.serveBytes("/file", _bytes);
  }

  // A loaded machine may hold a transfer up for seconds: only the test of
  // the low-speed time-out makes it short.
  static DownloadSettings settings(int retries) {
    DownloadSettings settings;
    settings.httpRetryCount = retries;
    settings.lowSpeedSeconds = 30;
    settings.connectTimeoutMs = 5000;
    return settings;
  }

  // Builds a GET without a body and leaves it unstarted, so that a test can register waiters or
  // look at the server's log before anything is sent.
  boost::shared_ptr<IDownloader> get(std::string const& path,
                                     Headers const& headers = Headers()) {
    return createDownloader(_server.url(path), headers, "GET", std::string());
  }

  // Returns the result of the polling, so callers assert on it: going on after a false would read
  // the results of a transfer that is still running. Calling it on a download already started is
  // fine, as a second start() sends nothing.
  static bool finish(IDownloader& download) {
    download.start();
    return eventually([&download] { return download.isFinished(); });
  }

  std::string const _bytes;
  Standin::Server _server;
};

TEST_F(CurlHttpDownloaderTest, SendsNothingUntilStartedAndStartsOnce) {
  boost::shared_ptr<IDownloader> download = get("/file");
  // That nothing is sent can only be shown by waiting: a transfer begun too early gets 300 ms to
  // reach the server's log.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(_server.requests().empty());
  EXPECT_FALSE(download->isFinished());

  download->start();
  download->start();
  // finish() calls start() a third time, and the log must still hold a single request.
  ASSERT_TRUE(finish(*download));
  EXPECT_EQ(1u, _server.requests().size());
  EXPECT_EQ(0, download->hasFailed());
}

TEST_F(CurlHttpDownloaderTest, DeliversTheBodyWithItsContentLength) {
  struct Case {
    std::size_t size;
    Standin::Fault fault;
  };
  // 60000 is no multiple of 7000, so a body sent in such pieces ends with a shorter one: eight of
  // 7000 make 56000, and 4000 remain.
  Standin::Fault drip;
  drip.dripBytes = 7000;
  drip.dripInterval = std::chrono::milliseconds(2);
  std::vector<Case> cases = {
      {1, {}}, {100000, {}}, {5 * 1024 * 1024, {}}, {60000, drip}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.size);
    std::string bytes = Standin::Server::patternBytes(c.size, 7);
    _server.serveBytes("/sized", bytes);
    // Set in each round, also for the cases with an empty fault, so that no round depends on what
    // an earlier one left on this path.
    _server.setFault("/sized", c.fault);
    boost::shared_ptr<IDownloader> download = get("/sized");
    ASSERT_TRUE(finish(*download));
    EXPECT_EQ(0, download->hasFailed());
    EXPECT_EQ(static_cast<int>(c.size), download->totalSize());
    EXPECT_EQ(static_cast<int>(c.size), download->availableFrom(0));
    // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both bodies on a mismatch, here up
    // to 5 MiB each.
    EXPECT_TRUE(readAll(*download) == bytes);
  }
}

TEST_F(CurlHttpDownloaderTest, AvailableFromAndAccessWorkFromAnOffset) {
  boost::shared_ptr<IDownloader> download = get("/file");
  ASSERT_TRUE(finish(*download));
  int size = static_cast<int>(_bytes.size());
  EXPECT_EQ(size - 1000, download->availableFrom(1000));
  // Offsets at the end, past it and below zero give 0 and never a negative count, so a caller can
  // use the result as a length without checking its offset first.
  EXPECT_EQ(0, download->availableFrom(size));
  EXPECT_EQ(0, download->availableFrom(size + 5));
  EXPECT_EQ(0, download->availableFrom(-1));
  EXPECT_TRUE(readAll(*download, 1000) == _bytes.substr(1000));
  EXPECT_EQ("", readAll(*download, size));
}

TEST_F(CurlHttpDownloaderTest, SendsMethodBodyAndEveryHeader) {
  std::string answer;
  _server.route(
      "POST", "/api",
      [](httplib::Request const& request, httplib::Response& response) {
        response.set_content("echo:" + request.body, "text/plain");
      });
  Headers headers = {{"Cookie", "xt=abc; SID=1"},
                     {"Content-Type", "application/json"}};
  std::string body(3 * 1024 * 1024, 'b');  // big enough to tempt "Expect"
  // Seven characters replace seven, so the body keeps its 3145728 bytes while it begins like the
  // JSON its header announces.
  body.replace(0, 7, "{\"a\":1}");
  boost::shared_ptr<IDownloader> download =
      createDownloader(_server.url("/api?u=0&xt=abc"), headers, "POST", body);
  ASSERT_TRUE(finish(*download));
  EXPECT_EQ(0, download->hasFailed());
  EXPECT_TRUE(readAll(*download) == "echo:" + body);

  // The log is asked by path alone; the query is recorded apart from it and must arrive unchanged
  // and in its order.
  std::vector<Standin::RecordedRequest> seen = _server.requestsTo("/api");
  ASSERT_EQ(1u, seen.size());
  EXPECT_EQ("POST", seen[0].method);
  EXPECT_EQ("u=0&xt=abc", seen[0].query);
  EXPECT_EQ("xt=abc; SID=1", seen[0].header("Cookie"));
  EXPECT_EQ("application/json", seen[0].header("Content-Type"));
  // curl by itself adds "Expect: 100-continue" to large POST bodies and then waits for the
  // server's go-ahead, so the downloader has to suppress that header. "Range" may be sent only
  // when the caller gave one.
  EXPECT_FALSE(seen[0].hasHeader("Expect"));
  EXPECT_FALSE(seen[0].hasHeader("Range"));
}

TEST_F(CurlHttpDownloaderTest, FollowsRedirects) {
  std::string target = _server.url("/file");
  // The target is captured by value because the server keeps the handler, and the server, a member
  // of the fixture, outlives the locals of this test.
  _server.route("GET", "/moved",
                [target](httplib::Request const&, httplib::Response& response) {
                  response.set_redirect(target);
                });
  boost::shared_ptr<IDownloader> download = get("/moved");
  ASSERT_TRUE(finish(*download));
  EXPECT_EQ(0, download->hasFailed());
  // The size has to come from the final answer: taken from the redirect's own short answer it
  // would not be 300000.
  EXPECT_EQ(static_cast<int>(_bytes.size()), download->totalSize());
  EXPECT_TRUE(readAll(*download) == _bytes);
}

// Failures are counted over the downloader's life; each restart sends the
// original request again, and the failure after the last allowed restart
// is final and wakes the waiters.
TEST_F(CurlHttpDownloaderTest, RetriesAsToldThenFailsForGood) {
  struct Case {
    char const* name;
    int retries;
    Standin::Fault fault;
    int expectedRequests;
    int expectedFailure;
  };
  Standin::Fault always500;
  always500.failStatus = 500;
  Standin::Fault always503 = always500;
  always503.failStatus = 503;
  // With a count of 1 only the first request gets the 404. The restart is answered normally, which
  // makes two requests and failure code 0.
  Standin::Fault once404;
  once404.failStatus = 404;
  once404.count = 1;
  Standin::Fault dropped;
  dropped.dropAfterBytes = 1000;
  // The allowed restarts come on top of the first request: with 2 restarts a lasting 503 is asked
  // for 1 + 2 = 3 times, and its status becomes the failure code. A connection cut after 1000
  // bytes has no error status to report and gives 1.
  std::vector<Case> cases = {
      {"unset retry count: first failure final", 0, always500, 1, 500},
      {"two restarts, then final", 2, always503, 3, 503},
      {"a restart that succeeds", 1, once404, 2, 0},
      {"cut off mid-body is a connection error", 1, dropped, 2, 1},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedDownloadSettings scoped(settings(c.retries));
    // The cases share the fixture's server, so without this the counts would add up: the second
    // case would find 1 + 3 = 4 requests where it expects 3.
    _server.clearLog();
    _server.setFault("/file", c.fault);
    boost::shared_ptr<IDownloader> download =
        get("/file", {{"Cookie", "xt=1"}});
    std::atomic<bool> woken(false);
    // Offset 300010 lies past the end, so arriving data can never reach it and only the end of the
    // download can wake this waiter. Nothing here calls start(): registering the waiter has to set
    // the transfer going.
    download->whenReached(static_cast<int>(_bytes.size()) + 10,
                          [&woken] { woken = true; });
    ASSERT_TRUE(eventually([&] { return download->isFinished(); }));
    // Waiters are woken just after the end is marked, on the worker.
    EXPECT_TRUE(eventually([&] { return woken.load(); }));
    EXPECT_EQ(c.expectedFailure, download->hasFailed());
    std::vector<Standin::RecordedRequest> seen = _server.requestsTo("/file");
    EXPECT_EQ(static_cast<std::size_t>(c.expectedRequests), seen.size());
    // Checks the restarted requests as well as the first. The caller's header must be repeated,
    // and no "Range" may creep in to resume a broken transfer part way.
    for (auto const& request : seen) {
      EXPECT_EQ("xt=1", request.header("Cookie"));
      EXPECT_FALSE(request.hasHeader("Range"));
    }
    // Equality with the whole body also shows that nothing from the failed attempt stayed in front
    // of the good answer.
    if (c.expectedFailure == 0) {
      EXPECT_TRUE(readAll(*download) == _bytes);
    }
  }
}

TEST_F(CurlHttpDownloaderTest, ARefusedConnectionFailsWithCodeOne) {
  // A port bound but not listening refuses connections, and stays this
  // test's while it runs: no other test's server can take it meanwhile.
  int const bound = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address;
  // Zeroing leaves the port at 0, which asks the kernel for any free port; getsockname() below
  // then tells which one it chose.
  std::memset(&address, 0, sizeof address);
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(0, bind(bound, reinterpret_cast<sockaddr*>(&address), sizeof address));
  socklen_t length = sizeof address;
  ASSERT_EQ(0, getsockname(bound, reinterpret_cast<sockaddr*>(&address), &length));
  int const closedPort = ntohs(address.sin_port);
  // Has to exist before the transfer starts, or the line about the failure could be logged before
  // anything captures it.
  Testing::LogCapture log;
  std::string const url = "http://127.0.0.1:" + std::to_string(closedPort) + "/file";
  boost::shared_ptr<IDownloader> download = createGetDownloader(url + "?xt=secret");
  ASSERT_TRUE(finish(*download));
  EXPECT_EQ(1, download->hasFailed());
  EXPECT_EQ(0, download->availableFrom(0));
  // curl's own words say why, without the query's tokens.
  ASSERT_EQ(1u, log.lines().size());
  EXPECT_EQ(0u, log.lines()[0].find("transfer of " + url + " failed: ")) << log.lines()[0];
  // The missing first letter lets both "Connection" and "connect" match, as curl's wording differs
  // between versions.
  EXPECT_NE(std::string::npos, log.lines()[0].find("onnect")) << log.lines()[0];
  // Closed only after the checks, since closing it earlier would free the port for another process
  // while the download may still be trying it.
  close(bound);
}

// A ranged request is answered from its offset on; a restart keeps the
// "Range", so the buffer never holds bytes from the wrong place.
TEST_F(CurlHttpDownloaderTest, RangedAnswersStartAtTheAskedOffset) {
  struct Case {
    char const* name;
    Standin::Fault fault;
    int retries;
  };
  Standin::Fault failOnce;
  failOnce.failStatus = 500;
  failOnce.count = 1;
  Standin::Fault ignoreRange;
  ignoreRange.ignoreRange = true;
  std::vector<Case> cases = {{"206 with matching Content-Range", {}, 0},
                             {"restart keeps the Range", failOnce, 1},
                             {"server ignores the Range", ignoreRange, 0}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedDownloadSettings scoped(settings(c.retries));
    _server.clearLog();
    _server.setFault("/file", c.fault);
    boost::shared_ptr<IDownloader> download =
        get("/file", {{"Range", "bytes=1000-"}});
    ASSERT_TRUE(finish(*download));
    EXPECT_EQ(0, download->hasFailed());
    // The total counts from the asked offset: 300000 - 1000 = 299000. This holds even when the
    // server ignores the "Range" and sends the whole file, so the downloader has to drop the first
    // 1000 bytes itself.
    EXPECT_EQ(static_cast<int>(_bytes.size()) - 1000, download->totalSize());
    EXPECT_TRUE(readAll(*download) == _bytes.substr(1000));
    for (auto const& request : _server.requestsTo("/file")) {
      EXPECT_EQ("bytes=1000-", request.header("Range"));
    }
  }
}

TEST_F(CurlHttpDownloaderTest, A206ThatDoesNotMatchTheRangeFails) {
  // Answers with bytes 0 to 9 whatever was asked, so the two cases differ only in what the client
  // expects.
  _server.route("GET", "/partial",
                [](httplib::Request const&, httplib::Response& response) {
                  response.status = 206;
                  response.set_header("Content-Range", "bytes 0-9/100");
                  response.set_content("0123456789",
                                       "application/octet-stream");
                });
  struct Case {
    char const* name;
    Headers headers;
  };
  // The first case fails although the answer starts at 0, where an unranged body would start too:
  // a 206 is accepted only if a "Range" was sent. In the second, 50 was asked and 0 came.
  std::vector<Case> cases = {
      {"no Range asked", {}},
      {"another offset asked", {{"Range", "bytes=50-"}}}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    boost::shared_ptr<IDownloader> download = get("/partial", c.headers);
    ASSERT_TRUE(finish(*download));
    // The refused status itself becomes the failure code, and the size stays 0 because the answer
    // was turned down before it could set one.
    EXPECT_EQ(206, download->hasFailed());
    EXPECT_EQ(0, download->totalSize());
  }
}

TEST_F(CurlHttpDownloaderTest, AStalledConnectionFailsAfterTheLowSpeedTimeOut) {
  DownloadSettings quick = settings(0);
  // 2 s instead of the fixture's 30 s keeps the test short. With no retries, the first time-out is
  // already final.
  quick.lowSpeedSeconds = 2;
  ScopedDownloadSettings scoped(quick);
  struct Case {
    char const* name;
    Standin::Fault fault;
  };
  Standin::Fault beforeHeaders;
  beforeHeaders.stallBeforeHeaders = true;
  Standin::Fault midBody;
  midBody.stallAfterBytes = 5000;
  std::vector<Case> cases = {{"before the headers", beforeHeaders},
                             {"in the middle of the body", midBody}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    _server.setFault("/file", c.fault);
    boost::shared_ptr<IDownloader> download = get("/file");
    ASSERT_TRUE(finish(*download)) << "the transfer hangs";
    EXPECT_EQ(1, download->hasFailed());
    // Released only after the verdict, so that nothing but the time-out can have ended the
    // transfer.
    _server.releaseStalls();
  }
}

TEST_F(CurlHttpDownloaderTest,
       AConnectionNeverAcceptedFailsAfterTheConnectTimeOut) {
  DownloadSettings quick = settings(0);
  // Well below the 5000 ms that settings() gives; the low-speed limit stays at 30 s.
  quick.connectTimeoutMs = 500;
  ScopedDownloadSettings scoped(quick);
  // A listener that never accepts, its backlog filled: the kernel drops
  // further connection attempts, so a connect waits for good.
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address;
  std::memset(&address, 0, sizeof address);
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(
      0, bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address));
  ASSERT_EQ(0, listen(listener, 0));
  socklen_t length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  std::vector<int> fillers;
  for (int i = 0; i < 4; ++i) {
    // Non-blocking, because once the backlog is full a blocking connect() would hang the test
    // itself. Such a connect() returns at once, normally with EINPROGRESS, and goes on in the
    // background.
    int filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
    fillers.push_back(filler);
  }
  boost::shared_ptr<IDownloader> download = createGetDownloader(
      "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/");
  // EXPECT rather than ASSERT: on a failure the test still goes on to close its sockets below.
  EXPECT_TRUE(finish(*download)) << "the connect hangs";
  EXPECT_EQ(1, download->hasFailed());
  for (int filler : fillers) close(filler);
  close(listener);
}

TEST_F(CurlHttpDownloaderTest, AnAnswerOverItsLimitFailsAtOnceWithoutRetries) {
  // Two restarts are allowed here so that the single request counted below means something: an
  // oversized answer must not use them, as asking again would only bring the same bytes.
  ScopedDownloadSettings scoped(settings(2));
  // The same bytes without a "Content-Length": the limit must hold while
  // they arrive.
  std::string const bytes = _bytes;
  _server.route("GET", "/unannounced",
                [bytes](httplib::Request const&, httplib::Response& response) {
                  response.set_chunked_content_provider(
                      "application/octet-stream",
                      [bytes](std::size_t offset, httplib::DataSink& sink) {
                        // The offset is the number of bytes sent so far. 300000 bytes make 36
                        // pieces of 8192 (294912) and one of 5088; the next call finds the offset
                        // at the end and closes the chunked body.
                        if (offset >= bytes.size()) {
                          sink.done();
                        } else {
                          sink.write(bytes.data() + offset,
                                     std::min<std::size_t>(8192, bytes.size() - offset));
                        }
                        return true;
                      });
                });
  // The limit is inclusive: 300000 bytes pass a limit of 300000. Each limit is tried with and
  // without an announced length, since the first can be refused from the headers and the second
  // only by counting.
  struct Case {
    char const* path;
    std::int64_t limit;
    int failure;
  } const cases[] = {
      {"/file", 100000, IDownloader::kTooLarge},
      {"/unannounced", 100000, IDownloader::kTooLarge},
      {"/file", 300000, 0},
      {"/unannounced", 300000, 0},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " limit " + std::to_string(c.limit));
    _server.clearLog();
    Testing::LogCapture log;
    boost::shared_ptr<IDownloader> download = createDownloader(
        _server.url(c.path) + "?xt=secret", Headers(), "GET", std::string(), c.limit);
    ASSERT_TRUE(finish(*download));
    EXPECT_EQ(c.failure, download->hasFailed());
    EXPECT_EQ(1u, _server.requestsTo(c.path).size()) << "never asked again";
    if (c.failure) {
      // What was kept before giving up must not exceed the limit either.
      EXPECT_LE(download->availableFrom(0), c.limit);
      ASSERT_EQ(1u, log.lines().size());
      // The whole line is compared, which also shows that the query and its token are left out of
      // the log.
      EXPECT_EQ("answer from " + _server.url(c.path) + " is larger than " +
                    std::to_string(c.limit) + " bytes: given up",
                log.lines()[0]);
    } else {
      EXPECT_EQ(_bytes, readAll(*download));
      EXPECT_TRUE(log.lines().empty());
    }
  }
}

// The first good answer fixes the size; a restart's answer does not change it.
TEST_F(CurlHttpDownloaderTest, TheFirstAnswerFixesTheTotalSize) {
  ScopedDownloadSettings scoped(settings(1));
  // Counts the requests. It is shared because the server keeps the handler, and with it the
  // counter, longer than this test's locals live.
  auto answers = std::make_shared<std::atomic<int>>(0);
  _server.route(
      "GET", "/changing",
      [answers](httplib::Request const&, httplib::Response& response) {
        if ((*answers)++ == 0) {
          // Announces 1000 bytes, sends 10 and hangs up.
          response.set_content_provider(
              1000, "text/plain",
              [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                // The first call, at offset 0, sends ten bytes; the next comes with offset 10, and
                // returning false breaks the connection off 990 bytes short.
                if (offset > 0) return false;
                sink.write("0123456789", 10);
                return true;
              });
        } else {
          response.set_content(std::string(500, 'x'), "text/plain");
        }
      });
  boost::shared_ptr<IDownloader> download = get("/changing");
  ASSERT_TRUE(finish(*download));
  EXPECT_EQ(0, download->hasFailed());
  EXPECT_EQ(2, answers->load());
  // The size stays at the 1000 first announced, although the second answer holds 500 bytes. The
  // body is the second answer alone: the ten digits of the first must be gone.
  EXPECT_EQ(1000, download->totalSize());
  EXPECT_EQ(std::string(500, 'x'), readAll(*download));
}

TEST(CurlHttpDownloaderTlsTest, AnUntrustedCertificateIsRefused) {
  // A writable array and not a pointer to a literal, because mkdtemp() writes the final name over
  // the X's.
  char folder[] = "/tmp/tulk-tls-XXXXXX";
  ASSERT_TRUE(mkdtemp(folder));
  std::string dir = folder;
  std::string command =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1"
      " -addext subjectAltName=IP:127.0.0.1 -keyout " +
      dir +
      "/key.pem"
      " -out " +
      dir + "/cert.pem >/dev/null 2>&1";
  ASSERT_EQ(0, std::system(command.c_str()));
  {
    // Lives in its own block, so it is gone before the folder with its key and certificate is
    // deleted.
    Standin::Server server(dir + "/cert.pem", dir + "/key.pem", 2);
    server.serveBytes("/secret", "bytes");
    boost::shared_ptr<IDownloader> download =
        createGetDownloader(server.url("/secret"));
    download->start();
    ASSERT_TRUE(eventually([&] { return download->isFinished(); }));
    EXPECT_EQ(1, download->hasFailed()) << "a self-signed certificate passed";
    EXPECT_EQ(0, download->availableFrom(0));
    // The refusal falls in the TLS handshake, before any HTTP request is sent, so the path and
    // headers never reach the server.
    EXPECT_TRUE(server.requests().empty());
    // The server itself works for a client that skips verification.
    httplib::Client unchecked(server.baseUrl());
    unchecked.enable_server_certificate_verification(false);
    httplib::Result answer = unchecked.Get("/secret");
    ASSERT_TRUE(answer);
    EXPECT_EQ("bytes", answer->body);
  }
  std::system(("rm -rf " + dir).c_str());
}

TEST_F(CurlHttpDownloaderTest, StaleReportsChangeNothing) {
  Standin::Fault stall;
  // Stalling after 0 bytes lets the headers through but no body: totalSize() becomes known while
  // availableFrom(0) stays 0, a state the test can hold as long as it likes.
  stall.stallAfterBytes = 0;
  _server.setFault("/file", stall);
  // Made as the concrete class, because the test calls the reports that carry a request number,
  // which it does not do through IDownloader.
  boost::shared_ptr<CurlHttpDownloader> download =
      CurlHttpDownloader::create(_server.url("/file"), Headers(), "GET", "");
  std::atomic<bool> woken(false);
  download->whenReached(0, [&woken] { woken = true; });
  ASSERT_TRUE(eventually([&] { return download->totalSize() > 0; }));

  // One below the current number stands for a request already replaced. Data, end and failure
  // under it must each be ignored, or a late report from before a restart would spoil the new
  // answer.
  std::uint64_t stale = download->currentRequest() - 1;
  download->didReceiveData(stale, "stale", 5);
  download->didFinish(stale);
  download->didFail(stale, 500);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(0, download->availableFrom(0));
  EXPECT_FALSE(download->isFinished());
  EXPECT_EQ(0, download->hasFailed());
  EXPECT_FALSE(woken);

  _server.releaseStalls();
  ASSERT_TRUE(eventually([&] { return download->isFinished(); }));
  EXPECT_TRUE(woken);
  EXPECT_TRUE(readAll(*download) == _bytes);
}

TEST_F(CurlHttpDownloaderTest, ReleasingARunningTransferCancelsIt) {
  Standin::Fault drip;
  // At 1000 bytes every 5 ms the 300000 bytes take about 1.5 s, so the download is still running
  // when the block below drops it.
  drip.dripBytes = 1000;
  drip.dripInterval = std::chrono::milliseconds(5);
  _server.setFault("/file", drip);
  std::atomic<int> called(0);
  {
    boost::shared_ptr<IDownloader> download = get("/file");
    download->whenReached(static_cast<int>(_bytes.size()) + 1,
                          [&called] { ++called; });
    ASSERT_TRUE(eventually([&] { return download->availableFrom(0) > 0; }));
  }
  // Offset 300001 is never reached by data, so a call could come only from the download's end. The
  // wait gives a wrongly reported end time to show.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(0, called);
}

// Linux lists one entry per thread of the process in this folder; the names "." and ".." are
// skipped. Gives -1 if the folder cannot be opened.
int countThreads() {
  int count = 0;
  DIR* dir = opendir("/proc/self/task");
  if (!dir) return -1;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(dir);
  return count;
}

// Starts 100 downloads at once and returns the highest thread count seen
// while they ran.
int runHundred(Standin::Server& server, std::string const& bytes) {
  // Holding the pointers keeps the transfers alive, as dropping the last one would cancel its
  // transfer.
  std::vector<boost::shared_ptr<IDownloader>> downloads;
  for (int i = 0; i < 100; ++i) {
    downloads.push_back(createGetDownloader(server.url("/song")));
    downloads.back()->start();
  }
  int peak = 0;
  bool done = eventually([&] {
    // Sampled at each poll, before the check for the end, so the last poll counts too. A peak
    // between two polls goes unseen.
    peak = std::max(peak, countThreads());
    for (auto const& download : downloads) {
      if (!download->isFinished()) return false;
    }
    return true;
  });
  EXPECT_TRUE(done);
  for (auto const& download : downloads) {
    EXPECT_EQ(0, download->hasFailed());
    EXPECT_EQ(static_cast<int>(bytes.size()), download->availableFrom(0));
  }
  return peak;
}

// On a loaded machine a client may send its request well over a second
// after connecting (the hundred transfers above share one thread); the test
// server must still answer it rather than close the connection unanswered.
TEST(StandinServerTest, ARequestSentLateOnANewConnectionIsAnswered) {
  Standin::Server server;
  server.serveBytes("/late", "answered");
  int const client = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(client, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(server.port()));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  // "Connection: close" makes the server hang up after its answer, which is what ends the receive
  // loop below.
  std::string const request = "GET /late HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  ASSERT_EQ(::send(client, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
  std::string answer;
  char buffer[4096];
  for (ssize_t got; (got = ::recv(client, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, got);
  ::close(client);
  // The status line is 15 characters long. An empty answer compares unequal here and fails the
  // test without throwing.
  EXPECT_EQ(answer.compare(0, 15, "HTTP/1.1 200 OK"), 0) << answer;
  EXPECT_NE(answer.find("answered"), std::string::npos) << answer;
}

TEST(CurlHttpDownloaderConcurrencyTest, HundredTransfersShareOneWorkerThread) {
  Standin::Server server(128);
  std::string bytes = Standin::Server::patternBytes(200000, 3);
  server.serveBytes("/song", bytes);
  Standin::Fault drip;
  // 200000 bytes in pieces of 20000 every 20 ms take about 200 ms, long enough for the hundred
  // transfers to overlap.
  drip.dripBytes = 20000;
  drip.dripInterval = std::chrono::milliseconds(20);
  server.setFault("/song", drip);

  // The first round lets the executor pool grow to what a hundred
  // transfers' short buffer tasks need on this machine; the pool keeps its
  // threads. A thread per transfer would show again in the second round.
  // On a loaded machine the second round may still run more of those
  // tasks at once than the first did: what the pool adds for them is not
  // counted.
  int start = countThreads();
  int firstPeak = runHundred(server, bytes);
  int settled = countThreads();
  std::size_t const poolBefore = Base::ExecutorPool::instance().workerCount();
  int secondPeak = runHundred(server, bytes);
  int const poolGrowth =
      static_cast<int>(Base::ExecutorPool::instance().workerCount() - poolBefore);
  // With 40 threads settled, a second peak of 60 and 5 new pool workers, 15 remain and pass. One
  // thread per transfer would add about 100 and fail.
  EXPECT_LT(secondPeak - settled - poolGrowth, 25)
      << "threads: at start " << start << ", first round peak " << firstPeak
      << ", settled " << settled << ", second round peak " << secondPeak
      << ", of them new pool workers " << poolGrowth;
}

}  // namespace
}  // namespace Tulk

// The Linux HTTP transfer behind createDownloader: a request run by the one
// curl worker thread, its answer collected in memory and read through
// IAsyncData.
//
// Nothing is sent before start (or the first whenReached / access). A
// connection error (refused, connect time-out, too slow for too long, cut
// off) fails with code 1, an unwanted status with that status; each failure
// is counted over the downloader's life, and while the count stays within
// "HttpRetryCount" the same request (headers included) is sent again with an
// emptied buffer. After that the transfer is finished and hasFailed gives
// the code. The total size is learned once, from the first good answer's
// "Content-Length" (the bytes from the asked offset on). An answer longer
// than the transfer's byte limit (announced or delivered) fails at once,
// without retries, with IDownloader::kTooLarge and one log line naming the
// URL without its query. Bytes are counted in 64 bits.
//
// Thread safety: every operation may be called from any thread, except that
// access must not be called on this downloader's own executor. The buffer is
// only touched by tasks on that serial executor. Releasing the last
// reference cancels the request; the worker holds only weak references.

#ifndef TULK_CORE_LINUX_CURL_HTTP_DOWNLOADER_H_
#define TULK_CORE_LINUX_CURL_HTTP_DOWNLOADER_H_

#include <atomic>
#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>
#include <climits>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/base/serial_executor.h"
#include "core/contracts/i_downloader.h"

namespace Tulk {

class CurlTransfer;

class CurlHttpDownloader
    : public IDownloader,
      public boost::enable_shared_from_this<CurlHttpDownloader> {
 public:
  static boost::shared_ptr<CurlHttpDownloader> create(
      std::string const& url, std::map<std::string, std::string> const& headers,
      std::string const& method, std::string const& body,
      std::int64_t maxBytes = INT_MAX);
  ~CurlHttpDownloader() override;

  void whenReached(int offset,
                   boost::function<void()> const& callback) override;
  int availableFrom(int offset) override;
  void access(int offset,
              boost::function<void(char const*, int)> const& reader) override;
  bool isFinished() override;
  int hasFailed() override;
  void start() override;

  // Reports of the request with the given id, from the worker thread. A
  // report of a request that is no longer the current one changes nothing.
  void didReceiveResponse(std::uint64_t request, int size);
  void didReceiveData(std::uint64_t request, char const* bytes, size_t length);
  void didFail(std::uint64_t request, int code);
  void didFinish(std::uint64_t request);

  // The id of the current request (for tests of stale reports).
  std::uint64_t currentRequest();

 private:
  CurlHttpDownloader(std::string const& url,
                     std::map<std::string, std::string> const& headers,
                     std::string const& method, std::string const& body,
                     std::int64_t maxBytes);

  // Replaces the request by a new, unstarted one; caller holds _requestMutex.
  void startRequestLocked();
  bool isCurrent(std::uint64_t request);
  // On the executor: moves the bytes waiting from the worker into the buffer.
  void takePending();
  void restart(std::uint64_t request);
  void giveUp(std::uint64_t request, int code);
  void finish(std::uint64_t request);

  std::string const _url;
  std::map<std::string, std::string> const _headers;
  std::string const _method;
  std::string const _body;
  std::int64_t const _maxBytes;
  Base::SerialExecutor _executor;

  boost::mutex _requestMutex;  // guards the three below
  boost::shared_ptr<CurlTransfer> _transfer;
  std::uint64_t _requestId;
  bool _started;

  // Failures over the whole life; counted on the worker thread.
  std::atomic<int> _failures;

  // Bytes handed over by the worker and not yet in the buffer.
  boost::mutex _pendingMutex;
  std::vector<char> _pending;
  std::vector<char> _spare;  // an emptied vector for _pending to reuse
  std::uint64_t _pendingRequest;
  bool _takePosted;

  std::vector<char> _buffer;  // only on _executor
  std::atomic<std::int64_t> _received;
  std::atomic<bool> _finished;
  std::atomic<int> _failureCode;
};

}  // namespace Tulk

#endif  // TULK_CORE_LINUX_CURL_HTTP_DOWNLOADER_H_

#include "core/linux/curl_http_downloader.h"

#include <algorithm>
#include <boost/thread/locks.hpp>

#include "core/base/log_stream.h"
#include "core/linux/curl_transfer.h"
#include "core/linux/curl_worker.h"
#include "core/playback/download_settings.h"

namespace Tulk {

namespace {

std::uint64_t nextRequestId() {
  static std::atomic<std::uint64_t> counter(0);
  return ++counter;
}

}  // namespace

boost::shared_ptr<CurlHttpDownloader> CurlHttpDownloader::create(
    std::string const& url, std::map<std::string, std::string> const& headers,
    std::string const& method, std::string const& body, std::int64_t maxBytes) {
  // The worker initialises curl for the process; that must come before the
  // first easy handle, and only once.
  CurlWorker::instance();
  boost::shared_ptr<CurlHttpDownloader> downloader(
      new CurlHttpDownloader(url, headers, method, body, maxBytes));
  // The request refers back weakly, so it is built once the owner exists.
  boost::lock_guard<boost::mutex> lock(downloader->_requestMutex);
  downloader->startRequestLocked();
  return downloader;
}

CurlHttpDownloader::CurlHttpDownloader(
    std::string const& url, std::map<std::string, std::string> const& headers,
    std::string const& method, std::string const& body, std::int64_t maxBytes)
    : _url(url),
      _headers(headers),
      _method(method),
      _body(body),
      // Readers address bytes with int offsets: no more can be read.
      _maxBytes(std::min<std::int64_t>(std::max<std::int64_t>(maxBytes, 0), INT_MAX)),
      _requestId(0),
      _started(false),
      _failures(0),
      _pendingRequest(0),
      _takePosted(false),
      _received(0),
      _finished(false),
      _failureCode(0) {}

CurlHttpDownloader::~CurlHttpDownloader() {
  // Every task holds a reference, so none is left; only the request may
  // still run on the worker.
  if (_started && _transfer) CurlWorker::instance().cancel(_transfer);
}

void CurlHttpDownloader::startRequestLocked() {
  _started = false;
  _finished.store(false);
  _failureCode.store(0);
  _received.store(0);
  _buffer.clear();
  _requestId = nextRequestId();
  // The original headers go with every attempt: a retried request keeps its
  // cookies and its "Range".
  _transfer = boost::shared_ptr<CurlTransfer>(new CurlTransfer(
      _requestId, shared_from_this(), _url, _headers, _method, _body, _maxBytes));
}

void CurlHttpDownloader::start() {
  boost::lock_guard<boost::mutex> lock(_requestMutex);
  if (_started || !_transfer) return;
  _started = true;
  CurlWorker::instance().add(_transfer);
}

void CurlHttpDownloader::whenReached(int offset,
                                     boost::function<void()> const& callback) {
  start();
  IAsyncData::whenReached(offset, callback);
}

int CurlHttpDownloader::availableFrom(int offset) {
  if (offset < 0) return 0;
  // At most _maxBytes <= INT_MAX are ever received.
  return static_cast<int>(
      std::max<std::int64_t>(0, _received.load() - std::int64_t(offset)));
}

void CurlHttpDownloader::access(
    int offset, boost::function<void(char const*, int)> const& reader) {
  waitSync(offset);
  boost::shared_ptr<CurlHttpDownloader> self = shared_from_this();
  _executor.addTaskAndWait([self, offset, &reader] {
    std::size_t const size = self->_buffer.size();
    if (offset >= 0 && static_cast<std::size_t>(offset) < size) {
      reader(self->_buffer.data() + offset,
             static_cast<int>(size - static_cast<std::size_t>(offset)));
    } else {
      reader("", 0);  // nothing there (yet): a valid pointer, no bytes
    }
  });
}

bool CurlHttpDownloader::isFinished() { return _finished.load(); }

int CurlHttpDownloader::hasFailed() { return _failureCode.load(); }

std::uint64_t CurlHttpDownloader::currentRequest() {
  boost::lock_guard<boost::mutex> lock(_requestMutex);
  return _requestId;
}

bool CurlHttpDownloader::isCurrent(std::uint64_t request) {
  return currentRequest() == request;
}

void CurlHttpDownloader::didReceiveResponse(std::uint64_t request, int size) {
  if (isCurrent(request)) setTotalSize(size, false);
}

void CurlHttpDownloader::didReceiveData(std::uint64_t request,
                                        char const* bytes, size_t length) {
  bool post = false;
  {
    boost::lock_guard<boost::mutex> lock(_pendingMutex);
    if (_pendingRequest != request) {
      _pending.clear();  // bytes of a replaced request
      _pendingRequest = request;
    }
    _pending.insert(_pending.end(), bytes, bytes + length);
    // One task takes everything that piles up meanwhile.
    post = !_takePosted;
    _takePosted = true;
  }
  if (post) {
    boost::shared_ptr<CurlHttpDownloader> self = shared_from_this();
    _executor.addTask([self] { self->takePending(); });
  }
}

void CurlHttpDownloader::didFail(std::uint64_t request, int code) {
  if (!isCurrent(request)) return;
  int failures = ++_failures;
  boost::shared_ptr<CurlHttpDownloader> self = shared_from_this();
  if (code == kTooLarge) {
    // Asking again would bring the same answer.
    std::string const url = _url.substr(0, _url.find('?'));
    Base::LogStream() << "answer from " << url << " is larger than "
                      << _maxBytes << " bytes: given up";
  }
  if (code == kTooLarge || failures > currentDownloadSettings().httpRetryCount) {
    _executor.addTask([self, request, code] { self->giveUp(request, code); });
  } else {
    _executor.addTask([self, request] { self->restart(request); });
  }
}

void CurlHttpDownloader::didFinish(std::uint64_t request) {
  boost::shared_ptr<CurlHttpDownloader> self = shared_from_this();
  _executor.addTask([self, request] { self->finish(request); });
}

void CurlHttpDownloader::takePending() {
  std::vector<char> bytes;
  std::uint64_t request;
  {
    boost::lock_guard<boost::mutex> lock(_pendingMutex);
    bytes.swap(_pending);
    // The worker goes on filling a vector that already has room: large
    // fresh allocations would cost page faults on every chunk.
    _pending.swap(_spare);
    request = _pendingRequest;
    _takePosted = false;
  }
  if (!bytes.empty() && isCurrent(request)) {
    int total = IDownloader::totalSize();
    if (total > 0 && _buffer.capacity() < static_cast<size_t>(total)) {
      _buffer.reserve(total);  // one allocation for an answer of known size
    }
    _buffer.insert(_buffer.end(), bytes.begin(), bytes.end());
    _received.store(static_cast<std::int64_t>(_buffer.size()));
    notifyReached();
  }
  bytes.clear();
  boost::lock_guard<boost::mutex> lock(_pendingMutex);
  if (_spare.capacity() < bytes.capacity()) _spare.swap(bytes);
}

void CurlHttpDownloader::restart(std::uint64_t request) {
  boost::shared_ptr<CurlTransfer> cancelled;
  {
    boost::lock_guard<boost::mutex> lock(_requestMutex);
    if (_requestId != request) return;
    cancelled = _transfer;
    startRequestLocked();
    _started = true;
    CurlWorker::instance().add(_transfer);
  }
  CurlWorker::instance().cancel(cancelled);
}

void CurlHttpDownloader::giveUp(std::uint64_t request, int code) {
  if (!isCurrent(request)) return;
  takePending();
  _failureCode.store(code);
  _finished.store(true);
  notifyReached();
}

void CurlHttpDownloader::finish(std::uint64_t request) {
  if (!isCurrent(request)) return;
  takePending();
  _finished.store(true);
  notifyReached();
}

}  // namespace Tulk

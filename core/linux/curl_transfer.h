// One HTTP request of a CurlHttpDownloader on the curl worker: its easy
// handle and the reading of its answer. It reports to the downloader through
// a weak reference, so a running request never keeps its downloader alive,
// and names itself by its id, so that reports of a replaced request are
// recognised as stale.
//
// What counts as a good answer: 200, and 206 whose "Content-Range" begins
// where the request's "Range" asked. A 200 to a request that asked for
// "bytes=N-" has its first N bytes skipped, so the bytes reported always
// start at the asked offset. An answer that announces or delivers more than
// maxBytes is reported as IDownloader::kTooLarge and cut off. A connection
// error is logged with curl's own text (one line, the URL without its
// query).
//
// Thread safety: built on any thread; once handed to the worker only the
// worker thread touches it.

#ifndef TULK_CORE_LINUX_CURL_TRANSFER_H_
#define TULK_CORE_LINUX_CURL_TRANSFER_H_

#include <curl/curl.h>

#include <boost/weak_ptr.hpp>
#include <cstdint>
#include <map>
#include <string>

namespace Tulk {

class CurlHttpDownloader;

class CurlTransfer {
 public:
  CurlTransfer(std::uint64_t id,
               boost::weak_ptr<CurlHttpDownloader> const& downloader,
               std::string const& url,
               std::map<std::string, std::string> const& headers,
               std::string const& method, std::string const& body,
               std::int64_t maxBytes);
  ~CurlTransfer();

  CurlTransfer(CurlTransfer const&) = delete;
  CurlTransfer& operator=(CurlTransfer const&) = delete;

  std::uint64_t id() const { return _id; }
  CURL* easyHandle() const { return _easy; }

  // The worker's report that curl is done with the request.
  void completed(CURLcode result);

 private:
  static size_t onHeader(char* data, size_t size, size_t count, void* self);
  static size_t onData(char* data, size_t size, size_t count, void* self);
  bool headerLine(std::string const& line);
  bool responseEnded();
  size_t data(char const* bytes, size_t length);

  std::uint64_t const _id;
  boost::weak_ptr<CurlHttpDownloader> const _downloader;
  CURL* _easy;
  curl_slist* _headerList;
  std::string const _body;
  long long _rangeStart;  // from the request's "Range", -1 without one

  // The answer being read (a redirect or "100 Continue" starts another).
  bool _responded;  // the final answer's headers have been accepted
  bool _reported;   // a failure has been reported; curl's end is ignored
  bool _location;
  bool _encoded;
  long long _contentRangeStart;
  long long _skip;  // body bytes still to drop
  std::int64_t const _maxBytes;
  std::int64_t _delivered;  // body bytes handed to the downloader
  std::string const _urlForLog;  // without the query, which may hold tokens
  char _error[CURL_ERROR_SIZE];  // curl's text for a failed request
};

}  // namespace Tulk

#endif  // TULK_CORE_LINUX_CURL_TRANSFER_H_

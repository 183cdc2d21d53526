/*
 * Runs one HTTP request on one curl easy handle and turns curl's callbacks into reports to the
 * downloader. Header lines are gathered per response; the blank line after them makes
 * responseEnded accept or refuse the answer, and only then does data pass body bytes on. completed
 * closes the request with success or a connection error, unless _reported says a failure was
 * already told. The downloader is held weakly and locked for each report, so its disappearance
 * stops the transfer.
 */
#include "core/linux/curl_transfer.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/base/log_stream.h"
#include "core/linux/curl_http_downloader.h"
#include "core/playback/download_settings.h"

namespace Tulk {

namespace {

// The start of "bytes=N-..." or of "bytes N-M/T"; -1 when it is not one.
long long firstByte(std::string const& value, char separator) {
  // With '=', "bytes=500-" gives 500, while the suffix form "bytes=-500" has no digits before the
  // '-' and gives -1.
  std::string prefix = std::string("bytes") + separator;
  std::size_t at = value.find_first_not_of(" \t");
  if (at == std::string::npos ||
      strncasecmp(value.c_str() + at, prefix.c_str(), prefix.size()) != 0) {
    return -1;
  }
  at += prefix.size();
  std::size_t digits = value.find_first_not_of("0123456789", at);
  if (digits == at || digits == std::string::npos || value[digits] != '-') {
    return -1;
  }
  return std::strtoll(value.c_str() + at, nullptr, 10);
}

// Header names are case-insensitive, and HTTP/2 sends them in lower case.
bool startsWith(std::string const& line, char const* name) {
  return strncasecmp(line.c_str(), name, std::strlen(name)) == 0;
}

std::string headerValue(std::string const& line) {
  std::size_t colon = line.find(':');
  if (colon == std::string::npos) return std::string();
  std::size_t begin = line.find_first_not_of(" \t", colon + 1);
  std::size_t end = line.find_last_not_of(" \t\r\n");
  // For "Name:\r\n" the last kept character is the colon, which lies before begin, so the value is
  // empty.
  if (begin == std::string::npos || end < begin) return std::string();
  return line.substr(begin, end - begin + 1);
}

}  // namespace

// curl is given raw pointers to this object, its error buffer and its body, so the object must
// stay at one address for as long as the handle lives.
CurlTransfer::CurlTransfer(
    std::uint64_t id, boost::weak_ptr<CurlHttpDownloader> const& downloader,
    std::string const& url, std::map<std::string, std::string> const& headers,
    std::string const& method, std::string const& body, std::int64_t maxBytes)
    : _id(id),
      _downloader(downloader),
      _easy(curl_easy_init()),
      _headerList(nullptr),
      _body(body),
      _rangeStart(-1),
      _responded(false),
      _reported(false),
      _location(false),
      _encoded(false),
      _contentRangeStart(-1),
      _skip(0),
      _maxBytes(maxBytes),
      _delivered(0),
      _urlForLog(url.substr(0, url.find('?'))) {
  // Emptied so that completed can tell whether curl wrote a message of its own.
  _error[0] = '\0';
  DownloadSettings settings = currentDownloadSettings();
  curl_easy_setopt(_easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(_easy, CURLOPT_PRIVATE, this);
  curl_easy_setopt(_easy, CURLOPT_ERRORBUFFER, _error);
  // Without this curl may use signals for time-outs, which is unsuitable in a program with several
  // threads.
  curl_easy_setopt(_easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(_easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are followed, so the limit on schemes has to cover their targets too.
  curl_easy_setopt(_easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(_easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(_easy, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(_easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(_easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(_easy, CURLOPT_BUFFERSIZE, 256L * 1024);
  curl_easy_setopt(_easy, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(settings.connectTimeoutMs));
  // A transfer slower than this many bytes per second for the low-speed time is ended. No limit on
  // the total time is set here, so a long but steady download can finish.
  curl_easy_setopt(_easy, CURLOPT_LOW_SPEED_LIMIT,
                   static_cast<long>(settings.lowSpeedLimitBytes));
  curl_easy_setopt(_easy, CURLOPT_LOW_SPEED_TIME,
                   static_cast<long>(settings.lowSpeedSeconds));
  curl_easy_setopt(_easy, CURLOPT_HEADERFUNCTION, &CurlTransfer::onHeader);
  curl_easy_setopt(_easy, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(_easy, CURLOPT_WRITEFUNCTION, &CurlTransfer::onData);
  curl_easy_setopt(_easy, CURLOPT_WRITEDATA, this);

  if (method == "GET") {
    curl_easy_setopt(_easy, CURLOPT_HTTPGET, 1L);
  } else if (method == "HEAD") {
    curl_easy_setopt(_easy, CURLOPT_NOBODY, 1L);
  } else if (method == "POST") {
    curl_easy_setopt(_easy, CURLOPT_POST, 1L);
  } else {
    curl_easy_setopt(_easy, CURLOPT_CUSTOMREQUEST, method.c_str());
  }
  // An empty POST needs this too: without a body pointer curl would ask its read callback for
  // data.
  if (!_body.empty() || method == "POST") {
    // curl keeps this pointer and does not copy, hence the _body member. The explicit size lets
    // the body contain zero bytes.
    curl_easy_setopt(_easy, CURLOPT_POSTFIELDS, _body.data());
    curl_easy_setopt(_easy, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(_body.size()));
  }

  bool expectGiven = false;
  bool typeGiven = false;
  for (auto const& header : headers) {
    if (strcasecmp(header.first.c_str(), "Content-Type") == 0) typeGiven = true;
    if (strcasecmp(header.first.c_str(), "Accept-Encoding") == 0) {
      // curl decodes what it asks for; a raw header would leave the body
      // compressed.
      curl_easy_setopt(_easy, CURLOPT_ACCEPT_ENCODING, header.second.c_str());
      continue;
    }
    // The offset is remembered to check the answer against; the header itself is still sent as
    // given.
    if (strcasecmp(header.first.c_str(), "Range") == 0) {
      _rangeStart = firstByte(header.second, '=');
    }
    if (strcasecmp(header.first.c_str(), "Expect") == 0) expectGiven = true;
    // "Name;" is curl's way to send a header with an empty value.
    std::string line = header.second.empty()
                           ? header.first + ";"
                           : header.first + ": " + header.second;
    _headerList = curl_slist_append(_headerList, line.c_str());
  }
  if (!typeGiven && _body.empty() && method == "POST") {
    // curl would add a form Content-Type to a POST of its own accord; a
    // request without a body carries only the headers it was given.
    _headerList = curl_slist_append(_headerList, "Content-Type:");
  }
  if (!expectGiven) {
    // No "100-continue" round trip before larger bodies.
    _headerList = curl_slist_append(_headerList, "Expect:");
  }
  // curl does not copy the list, so it must live until the handle is done with it.
  curl_easy_setopt(_easy, CURLOPT_HTTPHEADER, _headerList);
}

CurlTransfer::~CurlTransfer() {
  // The handle goes first because it still refers to the list.
  curl_easy_cleanup(_easy);
  curl_slist_free_all(_headerList);
}

size_t CurlTransfer::onHeader(char* data, size_t size, size_t count,
                              void* self) {
  size_t length = size * count;
  // curl passes one header line per call without a terminating zero, so the length is needed to
  // build the string.
  bool go =
      static_cast<CurlTransfer*>(self)->headerLine(std::string(data, length));
  return go ? length : 0;  // 0 makes curl abort the request
}

size_t CurlTransfer::onData(char* data, size_t size, size_t count, void* self) {
  return static_cast<CurlTransfer*>(self)->data(data, size * count);
}

bool CurlTransfer::headerLine(std::string const& line) {
  // One transfer can bring several header blocks, for instance a 302 and then a 200. Each status
  // line resets what the previous block said, or the redirect's headers would be taken for the
  // final answer's.
  if (startsWith(line, "HTTP/")) {
    _location = false;
    _encoded = false;
    _contentRangeStart = -1;
  } else if (startsWith(line, "Location:")) {
    _location = true;
  } else if (startsWith(line, "Content-Encoding:")) {
    std::string value = headerValue(line);
    _encoded = !value.empty() && strcasecmp(value.c_str(), "identity") != 0;
  } else if (startsWith(line, "Content-Range:")) {
    _contentRangeStart = firstByte(headerValue(line), ' ');
  } else if (line == "\r\n" || line == "\n") {
    return responseEnded();
  }
  return true;
}

bool CurlTransfer::responseEnded() {
  long status = 0;
  curl_easy_getinfo(_easy, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200) return true;  // "100 Continue" and the like
  // A 3xx without "Location", such as 304, goes on and is reported as a failure with its status.
  if (status / 100 == 3 && _location) return true;  // curl follows it
  boost::shared_ptr<CurlHttpDownloader> downloader = _downloader.lock();
  if (!downloader) return false;

  bool good = false;
  if (status == 200) {
    good = true;
    // The server ignored the "Range": drop the bytes before the offset.
    if (_rangeStart > 0) _skip = _rangeStart;
  } else if (status == 206) {
    // A partial answer must start exactly where it was asked to. The first test keeps two unknown
    // starts, both -1, from passing as equal.
    good = _rangeStart >= 0 && _contentRangeStart == _rangeStart;
  }
  if (!good) {
    // Returning false makes curl end the transfer with an error; the flag keeps completed from
    // reporting that as a second failure.
    _reported = true;
    downloader->didFail(_id, static_cast<int>(status));
    return false;
  }

  _responded = true;
  curl_off_t length = -1;
  curl_easy_getinfo(_easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  // A compressed body's length says nothing about the bytes delivered.
  if (length >= 0 && !_encoded) {
    long long size = length - _skip;
    if (size > _maxBytes) {
      _reported = true;
      downloader->didFail(_id, IDownloader::kTooLarge);
      return false;
    }
    if (size > 0 && size <= INT_MAX) {
      downloader->didReceiveResponse(_id, static_cast<int>(size));
    }
  }
  return true;
}

size_t CurlTransfer::data(char const* bytes, size_t length) {
  // Bodies of followed redirects arrive before any answer is accepted; they are swallowed, and the
  // full count keeps curl going.
  if (!_responded) return length;
  // curl treats any count other than the one it passed as an error, so dropped bytes count as
  // handled. With _skip 500 and chunks of 300, the first is dropped whole and leaves 200; the
  // second loses 200 and delivers 100.
  size_t handled = length;
  if (_skip > 0) {
    size_t dropped = static_cast<size_t>(
        std::min<long long>(_skip, static_cast<long long>(length)));
    _skip -= dropped;
    bytes += dropped;
    length -= dropped;
  }
  if (length == 0) return handled;
  boost::shared_ptr<CurlHttpDownloader> downloader = _downloader.lock();
  if (!downloader) return 0;  // nobody wants the bytes: stop
  // Counted after skipping and after curl's decoding, so the limit applies to the bytes the
  // downloader would store.
  _delivered += static_cast<std::int64_t>(length);
  if (_delivered > _maxBytes) {
    // A compressed or unannounced answer that outgrows the limit.
    _reported = true;
    downloader->didFail(_id, IDownloader::kTooLarge);
    return 0;
  }
  downloader->didReceiveData(_id, bytes, length);
  return handled;
}

void CurlTransfer::completed(CURLcode result) {
  if (_reported) return;
  _reported = true;
  boost::shared_ptr<CurlHttpDownloader> downloader = _downloader.lock();
  if (!downloader) return;
  // A transfer that curl calls successful still fails here if no answer was accepted.
  if (result == CURLE_OK && _responded) {
    downloader->didFinish(_id);
  } else {
    // Refused, timed out, cut off mid-body, or an answer we never accepted:
    // all are connection errors. Which one, curl says.
    Base::LogStream() << "transfer of " << _urlForLog << " failed: "
                      << (_error[0] ? _error : curl_easy_strerror(result));
    downloader->didFail(_id, 1);
  }
}

}  // namespace Tulk

// The platform's side of core/playback/downloads.h.

#include "core/playback/downloads.h"

#include "core/linux/curl_http_downloader.h"
#include "core/linux/reachability.h"

namespace Tulk {

// A plain GET with no extra headers and an empty body; it takes the same path as createDownloader,
// and maxBytes is passed on unchanged.
boost::shared_ptr<IDownloader> createGetDownloader(std::string const& url,
                                                   std::int64_t maxBytes) {
  return CurlHttpDownloader::create(url, std::map<std::string, std::string>(),
                                    "GET", std::string(), maxBytes);
}

// Nothing is checked or defaulted here: method, headers, body and limit reach the downloader as
// given.
boost::shared_ptr<IDownloader> createDownloader(
    std::string const& url, std::map<std::string, std::string> const& headers,
    std::string const& method, std::string const& body, std::int64_t maxBytes) {
  return CurlHttpDownloader::create(url, headers, method, body, maxBytes);
}

bool isReachable() { return isNetworkReachable(); }

}  // namespace Tulk

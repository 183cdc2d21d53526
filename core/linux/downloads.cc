// The platform's side of core/playback/downloads.h.

#include "core/contracts/downloads.h"

#include "core/linux/curl_http_downloader.h"
#include "core/linux/reachability.h"

namespace Tulk {

boost::shared_ptr<IDownloader> createGetDownloader(std::string const& url) {
  return CurlHttpDownloader::create(url, std::map<std::string, std::string>(),
                                    "GET", std::string());
}

boost::shared_ptr<IDownloader> createDownloader(
    std::string const& url, std::map<std::string, std::string> const& headers,
    std::string const& method, std::string const& body) {
  return CurlHttpDownloader::create(url, headers, method, body);
}

bool isReachable() { return isNetworkReachable(); }

}  // namespace Tulk

/*
 * Connects the curl downloader, the network test, the browser opener and the play-time report to
 * the hooks of the other layers. The download platform object has no members of its own, so one
 * instance serves all transfers and each call builds its own downloader.
 */
#include "core/linux/linux_platform.h"

#include <boost/make_shared.hpp>

#include "core/app/last_fm_service.h"
#include "core/contracts/downloads.h"
#include "core/contracts/url_opener.h"
#include "core/linux/curl_http_downloader.h"
#include "core/linux/playback_ui_bridge.h"
#include "core/linux/reachability.h"

namespace Tulk {

namespace {

class LinuxDownloadPlatform : public IDownloadPlatform {
 public:
  boost::shared_ptr<IDownloader> createDownloader(
      std::string const& url, std::map<std::string, std::string> const& headers,
      std::string const& method, std::string const& body,
      std::int64_t maxBytes) override {
    return CurlHttpDownloader::create(url, headers, method, body, maxBytes);
  }
  bool isReachable() override { return isNetworkReachable(); }
};

}  // namespace

void installLinuxPlatform() {
  setDownloadPlatform(boost::make_shared<LinuxDownloadPlatform>());
  setPlatformUrlOpener(&openInDefaultBrowser);
  LastFmService::setPlayTimeReport(&reportPlayTimePassed);
}

}  // namespace Tulk

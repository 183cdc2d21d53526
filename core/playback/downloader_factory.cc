/*
 * Forwards url and headers to createDownloader with the method and empty body fixed, so callers
 * choose only those two.
 */
#include "core/playback/downloader_factory.h"

#include "core/contracts/downloads.h"

namespace Tulk {

boost::shared_ptr<IDownloader> DownloaderFactory::create(
    std::string const& url,
    std::map<std::string, std::string> const& headers) const {
  return createDownloader(url, headers, "GET", std::string());
}

}  // namespace Tulk

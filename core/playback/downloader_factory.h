// Makes GET transfers for callers that are handed a factory rather than
// calling createDownloader themselves.
//
// Thread safety: stateless; any thread.

#ifndef TULK_CORE_PLAYBACK_DOWNLOADER_FACTORY_H_
#define TULK_CORE_PLAYBACK_DOWNLOADER_FACTORY_H_

#include <boost/shared_ptr.hpp>
#include <map>
#include <string>

#include "core/contracts/i_downloader.h"

namespace Tulk {

class IDownloaderFactory {
 public:
  virtual ~IDownloaderFactory() {}
  virtual boost::shared_ptr<IDownloader> create(
      std::string const& url,
      std::map<std::string, std::string> const& headers) const = 0;
};

class DownloaderFactory : public IDownloaderFactory {
 public:
  // createDownloader(url, headers, "GET", empty body); not started.
  boost::shared_ptr<IDownloader> create(
      std::string const& url,
      std::map<std::string, std::string> const& headers) const override;
};

}  // namespace Tulk

#endif  // TULK_CORE_PLAYBACK_DOWNLOADER_FACTORY_H_

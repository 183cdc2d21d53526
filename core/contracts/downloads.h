// How the core obtains HTTP transfers and learns whether the service can be
// reached. The platform installs its IDownloadPlatform once at start-up
// (on Linux installLinuxPlatform, core/linux/), before the first transfer;
// until then createDownloader gives an empty pointer and isReachable true.
//
// Thread safety: all may be called from any thread.

#ifndef TULK_CORE_CONTRACTS_DOWNLOADS_H_
#define TULK_CORE_CONTRACTS_DOWNLOADS_H_

#include <boost/shared_ptr.hpp>
#include <map>
#include <string>

#include "core/contracts/i_downloader.h"

namespace Tulk {

// The platform's side of the functions below.
class IDownloadPlatform {
 public:
  virtual ~IDownloadPlatform() {}
  virtual boost::shared_ptr<IDownloader> createDownloader(
      std::string const& url, std::map<std::string, std::string> const& headers,
      std::string const& method, std::string const& body) = 0;
  virtual bool isReachable() = 0;
};

// Replaces the installed platform; an empty pointer removes it.
void setDownloadPlatform(boost::shared_ptr<IDownloadPlatform> const& platform);

// A GET transfer without extra headers and with an empty body. Not started.
boost::shared_ptr<IDownloader> createGetDownloader(std::string const& url);

// A transfer whose request carries the method, the body and every header of
// the map. Not started.
boost::shared_ptr<IDownloader> createDownloader(
    std::string const& url, std::map<std::string, std::string> const& headers,
    std::string const& method, std::string const& body);

// The platform's latest finding that the service host can be reached; true
// until the first probe has answered.
bool isReachable();

}  // namespace Tulk

#endif  // TULK_CORE_CONTRACTS_DOWNLOADS_H_

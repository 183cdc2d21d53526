// How the core obtains HTTP transfers and learns whether the service can be
// reached. The platform installs its IDownloadPlatform once at start-up
// (on Linux installLinuxPlatform, core/linux/), before the first transfer;
// until then createDownloader gives an empty pointer and isReachable true.
//
// Thread safety: all may be called from any thread.

#ifndef TULK_CORE_CONTRACTS_DOWNLOADS_H_
#define TULK_CORE_CONTRACTS_DOWNLOADS_H_

#include <boost/shared_ptr.hpp>
#include <climits>
#include <cstdint>
#include <map>
#include <string>

#include "core/contracts/i_downloader.h"

namespace Tulk {

// The most bytes a transfer may deliver: offsets are read as int.
std::int64_t const kLargestAnswer = INT_MAX;
// The most bytes of a service or Last.fm answer, which is parsed whole in
// memory: far above any real one (a 100 MB answer would cost about half a
// gigabyte once parsed).
std::int64_t const kServiceAnswerLimit = 64 * 1024 * 1024;

// The platform's side of the functions below.
class IDownloadPlatform {
 public:
  virtual ~IDownloadPlatform() {}
  // An answer longer than maxBytes fails the transfer (IDownloader::kTooLarge).
  virtual boost::shared_ptr<IDownloader> createDownloader(
      std::string const& url, std::map<std::string, std::string> const& headers,
      std::string const& method, std::string const& body,
      std::int64_t maxBytes) = 0;
  virtual bool isReachable() = 0;
};

// Replaces the installed platform; an empty pointer removes it.
void setDownloadPlatform(boost::shared_ptr<IDownloadPlatform> const& platform);

// A GET transfer without extra headers and with an empty body. Not started.
// An answer longer than maxBytes fails it (IDownloader::kTooLarge).
boost::shared_ptr<IDownloader> createGetDownloader(
    std::string const& url, std::int64_t maxBytes = kLargestAnswer);

// A transfer whose request carries the method, the body and every header of
// the map. Not started. An answer longer than maxBytes fails it
// (IDownloader::kTooLarge).
boost::shared_ptr<IDownloader> createDownloader(
    std::string const& url, std::map<std::string, std::string> const& headers,
    std::string const& method, std::string const& body,
    std::int64_t maxBytes = kLargestAnswer);

// The platform's latest finding that the service host can be reached; true
// until the first probe has answered.
bool isReachable();

}  // namespace Tulk

#endif  // TULK_CORE_CONTRACTS_DOWNLOADS_H_

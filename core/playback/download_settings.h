// The preferences and limits that transfers read, fed by the application.
//
// The application installs a source that reads its preferences
// ("HttpRetryCount", "VPNMode") each time a transfer asks, so changes apply to
// the next decision. Without a source the defaults below hold.
//
// Thread safety: any thread; the source is called on the asking thread.

#ifndef TULK_CORE_PLAYBACK_DOWNLOAD_SETTINGS_H_
#define TULK_CORE_PLAYBACK_DOWNLOAD_SETTINGS_H_

#include <boost/function.hpp>
#include <string>

namespace Tulk {

struct DownloadSettings {
  // "HttpRetryCount": restarts of a failed transfer before it fails for good.
  int httpRetryCount = 0;
  // "VPNMode": a seek never restarts the transfer at another offset.
  bool vpnMode = false;
  // Giving up on a connection that is not made within this time.
  int connectTimeoutMs = 15000;
  // A transfer slower than lowSpeedLimitBytes per second for lowSpeedSeconds
  // is a connection error: a stalled socket must not hold its readers.
  int lowSpeedLimitBytes = 1;
  int lowSpeedSeconds = 30;
  // The host whose reachability is polled; empty polls nothing and counts
  // as reachable.
  std::string reachabilityHost;
};

typedef boost::function<DownloadSettings()> DownloadSettingsSource;

// Replaces the source; an empty one restores the defaults.
void setDownloadSettingsSource(DownloadSettingsSource const& source);

// The settings as the current source gives them now.
DownloadSettings currentDownloadSettings();

}  // namespace Tulk

#endif  // TULK_CORE_PLAYBACK_DOWNLOAD_SETTINGS_H_

// Helpers shared by the transfer tests: waiting with a deadline and
// installing download settings for one test.

#ifndef TULK_TESTS_SUPPORT_DOWNLOAD_TEST_UTIL_H_
#define TULK_TESTS_SUPPORT_DOWNLOAD_TEST_UTIL_H_

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "core/base/async_data.h"
#include "core/playback/download_settings.h"

namespace Tulk {

// Polls until done() or the timeout; generous timeouts keep loaded machines
// from failing the tests.
inline bool eventually(
    std::function<bool()> const& done,
    std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Every byte of finished data, read from offset 0.
inline std::string readAll(IAsyncData& data, int offset = 0) {
  std::string bytes;
  data.access(offset,
              [&bytes](char const* at, int count) { bytes.assign(at, count); });
  return bytes;
}

// Installs settings for the life of the object.
class ScopedDownloadSettings {
 public:
  explicit ScopedDownloadSettings(DownloadSettings const& settings) {
    setDownloadSettingsSource([settings] { return settings; });
  }
  ~ScopedDownloadSettings() {
    setDownloadSettingsSource(DownloadSettingsSource());
  }
};

}  // namespace Tulk

#endif  // TULK_TESTS_SUPPORT_DOWNLOAD_TEST_UTIL_H_

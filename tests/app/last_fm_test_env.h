// The Last.fm stand-in with the client's settings pointed at it and the
// browser replaced by a list of the addresses it was asked to open.

#ifndef TULK_TESTS_APP_LAST_FM_TEST_ENV_H_
#define TULK_TESTS_APP_LAST_FM_TEST_ENV_H_

#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/app/last_fm_settings.h"
#include "core/contracts/url_opener.h"
#include "standin/standin_lastfm.h"
#include "standin/standin_server.h"

namespace Tulk {

class LastFmTestEnv : public ::testing::Test {
 protected:
  LastFmTestEnv() : _lastFm(_server) {}

  void SetUp() override {
    LastFmSettings settings;
    settings.scheme = "http";
    settings.apiHost = _lastFm.apiHost();
    settings.authHost = _lastFm.apiHost();
    settings.apiKey = Standin::LastFm::kApiKey;
    settings.sharedSecret = Standin::LastFm::kSecret;
    useSettings(settings);
    setUrlOpener([this](std::string const& url) {
      std::lock_guard<std::mutex> lock(_openedMutex);
      _opened.push_back(url);
    });
  }

  // Work still queued after a test must reach neither the real service nor
  // a browser: both are pointed at nothing rather than reset.
  void TearDown() override {
    LastFmSettings nowhere;
    nowhere.scheme = "http";
    nowhere.apiHost = "127.0.0.1:9";
    nowhere.authHost = "127.0.0.1:9";
    setLastFmSettingsSource([nowhere] { return nowhere; });
    setUrlOpener([](std::string const&) {});
  }

  void useSettings(LastFmSettings const& settings) {
    _settings = settings;
    setLastFmSettingsSource([settings] { return settings; });
  }

  std::vector<std::string> opened() {
    std::lock_guard<std::mutex> lock(_openedMutex);
    return _opened;
  }

  Standin::Server _server;
  Standin::LastFm _lastFm;
  LastFmSettings _settings;
  std::mutex _openedMutex;
  std::vector<std::string> _opened;
};

}  // namespace Tulk

#endif  // TULK_TESTS_APP_LAST_FM_TEST_ENV_H_

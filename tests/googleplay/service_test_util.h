// A stand-in music service with the client's settings pointed at it and an
// account whose cookies hold the token, for tests that send requests.

#ifndef TULK_TESTS_GOOGLEPLAY_SERVICE_TEST_UTIL_H_
#define TULK_TESTS_GOOGLEPLAY_SERVICE_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <memory>

#include <boost/weak_ptr.hpp>

#include "core/googleplay/google_music_protocol.h"
#include "core/googleplay/google_music_settings.h"
#include "core/contracts/web_cookie.h"
#include "standin/standin_music_service.h"
#include "standin/standin_server.h"

namespace Tulk {

inline WebCookie makeCookie(std::string const& name, std::string const& value,
                            std::string const& domain) {
  return WebCookie({{"Name", name}, {"Value", value}, {"Domain", domain}});
}

char const* const kTestUserAgent = "Tulk test agent";

inline Standin::MusicServiceConfig standinConfig() {
  Standin::MusicServiceConfig config;
  // Only the cookies of the cookie domain, in list order, each with "; ".
  config.cookieHeader = "xt=standin-xt-token; SID=s1; ";
  config.userAgent = kTestUserAgent;
  return config;
}

class ServiceTest : public ::testing::Test {
 protected:
  ServiceTest() : service(server, standinConfig()) {}

  void SetUp() override {
    GoogleMusicSettings settings;
    settings.serviceHost = server.baseUrl();
    settings.musicHost = service.config().musicHost;
    settings.cookieDomain = ".standin.test";
    settings.clientKey = service.config().clientKey;
    setGoogleMusicSettingsSource([settings] { return settings; });
  }
  void TearDown() override {
    setGoogleMusicSettingsSource(GoogleMusicSettingsSource());
  }

  static std::vector<WebCookie> accountCookies() {
    return {makeCookie("xt", "standin-xt-token", ".standin.test"),
            makeCookie("OTHER", "o", ".elsewhere.test"),
            makeCookie("SID", "s1", "music.standin.test")};
  }

  Standin::Server server;
  Standin::MusicService service;
};

// A protocol without a session, signed in with the account's cookies.
class ProtocolTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    protocol.reset(new GoogleMusicProtocol(boost::weak_ptr<GooglePlaySession>()));
    protocol->cookies() = accountCookies();
    protocol->connection()->setUserAgent(kTestUserAgent);
  }

  std::unique_ptr<GoogleMusicProtocol> protocol;
};

}  // namespace Tulk

#endif  // TULK_TESTS_GOOGLEPLAY_SERVICE_TEST_UTIL_H_

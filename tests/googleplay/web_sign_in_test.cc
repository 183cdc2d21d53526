#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/googleplay/google_music_connection.h"
#include "tests/googleplay/account_test_util.h"

namespace Tulk {
namespace {

// Seconds times 10^9, so times are in nanoseconds. The factor is widened first, because the
// product of 1.8 * 10^18 fits 64 bits but not 32.
std::int64_t const kNow = std::int64_t(1800000000) * 1000000000;
std::int64_t const kHour = std::int64_t(3600) * 1000000000;

class WebSignInTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    // Fixed before the connection is made, so that expiry times can be compared exactly.
    setWallClockSource([] { return kNow; });
    connection = GoogleMusicConnection::create();
  }

  // Runs one attempt on a thread of its own, as the request executor would,
  // while this (main) thread serves the window.
  bool signIn(GoogleMusicConnection::CookieMaps const& cookies) {
    // The result itself need not be atomic: it is read only after join().
    std::atomic<bool> done{false};
    bool result = false;
    std::thread attempt([&] {
      result = connection->loginWithCookies(cookies);
      done = true;
    });
    bool const finished = runUntil([&] { return done.load(); });
    // Joined only after the main thread has served the window, since joining first would leave the
    // attempt waiting for a window nobody runs. The check on finished comes afterwards because
    // destroying an unjoined thread ends the program.
    attempt.join();
    EXPECT_TRUE(finished);
    Base::MainQueue::runPending();  // the close task
    return result;
  }

  // Cookies of a first sign-in through the form.
  GoogleMusicConnection::CookieMaps storedCookies() {
    // Signing in here shows one window, which later counts of shown titles include.
    EXPECT_TRUE(signIn({}));
    GoogleMusicConnection::CookieMaps maps;
    for (WebCookie const& cookie : connection->cookies()) maps.push_back(cookie.properties());
    return maps;
  }

  boost::shared_ptr<GoogleMusicConnection> connection;
};

TEST_F(WebSignInTest, FirstSignInThroughTheFormNamesTheAccount) {
  EXPECT_TRUE(signIn({}));
  EXPECT_EQ(connection->loginState(), 3);
  EXPECT_EQ(connection->userName(), kAccount);
  EXPECT_EQ(connection->expiry(), kNow + kHour);
  EXPECT_TRUE(connection->cookieNamed("xt").isValid());
  EXPECT_EQ(browser->shownTitles(), std::vector<std::string>{"Authentication"});
}

TEST_F(WebSignInTest, StoredCookiesSignInSilentlyWithoutTheirToken) {
  GoogleMusicConnection::CookieMaps cookies = storedCookies();
  std::map<std::string, std::string> const staleToken = {
      {"Name", "xt"}, {"Value", "stale"}, {"Domain", ".standin.test"}};
  // Put first, so a search by name from the front would meet the stale token before any other.
  cookies.insert(cookies.begin(), staleToken);
  server.clearLog();
  // A new connection knows nothing of the first sign-in but the cookies handed to it.
  connection = GoogleMusicConnection::create();
  connection->setUserName("kept@example.com");
  EXPECT_TRUE(signIn(cookies));
  EXPECT_EQ(browser->shownTitles().size(), 1u) << "no second window shown";
  EXPECT_EQ(connection->userName(), "kept@example.com");
  std::vector<Standin::RecordedRequest> loads = server.requestsTo("/");
  ASSERT_EQ(loads.size(), 1u);
  std::string const sent = loads[0].header("Cookie");
  EXPECT_EQ(sent.find("xt="), std::string::npos) << sent;
  EXPECT_NE(sent.find("SID="), std::string::npos) << sent;
}

TEST_F(WebSignInTest, AttemptsThatEndWithoutSigningIn) {
  struct Case {
    char const* name;
    ScriptedBrowser::Action action;
    bool pageFails;
  } const cases[] = {
      {"the user closes the window", ScriptedBrowser::Close, false},
      {"the start page fails", ScriptedBrowser::Wait, true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedBrowser::Script script = browser->script();
    script.action = c.action;
    browser->setScript(script);
    if (c.pageFails) server.setFault("/", Standin::Fault{1, 500});
    // Made anew for each case, so state 0 and the name "unknown" come from this attempt alone.
    connection = GoogleMusicConnection::create();
    EXPECT_FALSE(signIn({}));
    EXPECT_EQ(connection->loginState(), 0);
    EXPECT_FALSE(connection->cookieNamed("xt").isValid());
    EXPECT_EQ(connection->userName(), "unknown");
  }
}

TEST_F(WebSignInTest, ALateLoadFailureKeepsTheSignInAndItsRenewal) {
  EXPECT_TRUE(signIn({}));
  connection->loadFailed("the closing window's last load");
  EXPECT_EQ(connection->loginState(), 3);

  // An hour later the next request signs in again, silently.
  setWallClockSource([] { return kNow + 2 * kHour; });
  int const loads = service.startPageLoads();
  std::atomic<bool> done{false};
  // headers() waits for the renewal, which needs the main thread, so it cannot be called from
  // there.
  std::thread request([&] {
    connection->headers();
    done = true;
  });
  EXPECT_TRUE(runUntil([&] { return done.load(); }));
  request.join();
  EXPECT_EQ(service.startPageLoads(), loads + 1);
  EXPECT_EQ(connection->expiry(), kNow + 3 * kHour);
  // Still the one window of the first sign-in: the renewal loaded the start page without showing
  // another.
  EXPECT_EQ(browser->shownTitles().size(), 1u);
}

}  // namespace
}  // namespace Tulk

/*
 * Drives a LastFmController through sign-in, counting down a song, scrobbling it and switching
 * off, and checks the requests that reach the test's Last.fm service, the texts shown and the
 * session kept in the keychain. Most tests sign in, show a song, report listening time, drain the
 * Last.fm executor and only then count requests. The executor is shared by the controllers and the
 * tests, so a test can hold it with a blocking task to decide when an answer comes. The last test
 * checks on its own how a song's values become request parameters.
 */
#include "gui/scrobbling/last_fm_controller.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QSignalSpy>

#include <future>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "gui/scrobbling/last_fm_pane.h"
#include "core/linux/secret_service_keychain.h"
#include "tests/app/last_fm_test_env.h"
#include "tests/support/fake_keychain.h"
#include "tests/support/fake_song.h"
#include "tests/gui/event_loop_wait.h"

namespace Tulk {
namespace {

// Lets queued Last.fm work run: a marker task queued now runs after it.
void drainLastFm() {
  bool done = false;
  // This blocks the calling thread until the marker has run, so whatever the tasks before it
  // posted to this thread is still undelivered. The two event passes then deliver it, the second
  // taking what the first one posted. A check that nothing was sent means little without this call
  // before it.
  LastFmProtocol::lastFmExecutor()->addTaskAndWait([&done] { done = true; });
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
}

boost::shared_ptr<FakeSong> song(std::string const& id, double seconds,
                                 std::string const& artist = "Artist",
                                 std::string const& title = "Title") {
  // Adding 0.5 before the cast rounds to the nearest millisecond. A product that lands a hair
  // below a whole number, as 29.9 * 1000 may, still gives 29900 and not 29899.
  return FakeSong::create(id, {{"artist", artist}, {"title", title}, {"album", "Album"}},
                          {{"durationMillis", static_cast<std::uint64_t>(seconds * 1000 + 0.5)}});
}

// Holds the one keychain that a test's controllers share, so a second controller finds what the
// first one stored.
class LastFmControllerTest : public LastFmTestEnv {
 protected:
  LastFmControllerTest() : _keychain(boost::make_shared<FakeKeychain>()) {}

  // Switches Last.fm on and completes the authorisation as a user would:
  // the page opens, the user grants access, the program becomes active.
  void signIn(LastFmController& controller, std::string const& user = "alice") {
    // An ASSERT that fails in this helper returns from the helper only; the calling test goes on,
    // and its later checks then fail as well.
    controller.setEnabled(true);
    ASSERT_TRUE(waitFor([&] { return !opened().empty(); }));
    drainLastFm();
    std::vector<std::string> const tokens = _lastFm.tokensIssued();
    ASSERT_FALSE(tokens.empty());
    // The grant has to be in place before the controller hears that the program is active, because
    // that is when it asks for the session. The newest token is the one granted.
    _lastFm.authorize(tokens.back(), user);
    controller.applicationDidBecomeActive();
    ASSERT_TRUE(waitFor([&] { return controller.message() == QString::fromStdString("Logged in as " + user); }));
  }

  // Listens in quarter seconds, as the player reports.
  void listen(LastFmController& controller, double seconds) {
    // The last step is cut to what remains: 29.65 seconds become 118 quarters and one step of
    // 0.15. The tolerance avoids an extra step of almost nothing when the sum is a hair off. With
    // 0 no time is reported, but pending events are still delivered.
    for (double done = 0; done + 1e-9 < seconds; done += 0.25) {
      controller.playTimePassed(static_cast<float>(std::min(0.25, seconds - done)));
    }
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }

  std::size_t scrobbles() { return _lastFm.callsOf("track.scrobble").size(); }

  boost::shared_ptr<FakeKeychain> _keychain;
};

TEST_F(LastFmControllerTest, AuthorisationStoresTheSessionAndARestartShowsItWithoutARequest) {
  {
    // The block destroys this controller before the next one is made, so the keychain is all that
    // carries the session over.
    LastFmController controller(_keychain);
    QSignalSpy messages(&controller, &LastFmController::messageChanged);
    signIn(controller, "alice");
    EXPECT_EQ(messages.front().front().toString(), "Connecting...");
    bool sawWaiting = false;
    // The waiting text has already been replaced by the time sign-in ends, so it is looked for
    // among all the messages recorded.
    for (auto const& message : messages) sawWaiting |= message.front().toString() == "Waiting for authorization...";
    EXPECT_TRUE(sawWaiting);
    EXPECT_TRUE(controller.enabled());
    EXPECT_EQ(_keychain->userName(LastFmController::kKeychainService), "alice");
    EXPECT_EQ(_keychain->password(LastFmController::kKeychainService).size(), 32u);
    ASSERT_EQ(opened().size(), 1u);
  }
  std::size_t const callsBefore = _lastFm.calls().size();
  LastFmController restarted(_keychain);
  QSignalSpy enabledSpy(&restarted, &LastFmController::enabledChanged);
  restarted.appStarted();
  EXPECT_TRUE(restarted.enabled());
  // Checked before any event is processed: the stored session has to be shown within appStarted
  // itself. The drain that follows gives a request, had one been queued, the time to be counted.
  EXPECT_EQ(restarted.message(), "Logged in as alice");
  drainLastFm();
  EXPECT_EQ(_lastFm.calls().size(), callsBefore);
}

// A session answer of the wrong shape, or with half a session, leaves the
// user signed out and waiting; the next answer that holds a session signs
// the same controller in.
TEST_F(LastFmControllerTest, ASessionAnswerOfTheWrongShapeLeavesTheUserSignedOut) {
  // In order: an array around the object, a session that is a string, a key that is an array, a
  // name that is an object, and no name at all.
  char const* const answers[] = {
      "[{\"session\":{\"key\":\"k\",\"name\":\"eve\"}}]",
      "{\"session\":\"k\"}",
      "{\"session\":{\"key\":[\"k\"],\"name\":\"eve\"}}",
      "{\"session\":{\"key\":\"k\",\"name\":{}}}",
      "{\"session\":{\"key\":\"k\"}}",
  };
  for (char const* answer : answers) {
    SCOPED_TRACE(answer);
    _lastFm.answerRaw("auth.getSession", answer);
    LastFmController controller(_keychain);
    controller.setEnabled(true);
    ASSERT_TRUE(waitFor([&] { return controller.message() == "Waiting for authorization..."; }));
    controller.applicationDidBecomeActive();
    // The text is the same before and after a refused answer, so only the drain makes sure that
    // the answer was handled before the checks.
    drainLastFm();
    EXPECT_EQ(controller.message(), "Waiting for authorization...");
    EXPECT_EQ(_keychain->password(LastFmController::kKeychainService), "");

    _lastFm.clearRaw("auth.getSession");
    _lastFm.authorize(_lastFm.tokensIssued().back(), "eve");
    controller.applicationDidBecomeActive();
    EXPECT_TRUE(waitFor([&] { return controller.message() == "Logged in as eve"; }));
    // Switching off removes the stored session. The keychain is shared by all rounds, so without
    // this the next round's check for an empty password would fail.
    controller.setEnabled(false);
  }
}

// The session lands in the desktop's own secret store, where the user's
// tools see it.
TEST_F(LastFmControllerTest, SessionIsKeptInTheSecretService) {
  auto keychain = boost::make_shared<SecretServiceKeychain>();
  // The desktop's store outlives the test program, so a session left by an earlier run is removed
  // first.
  keychain->forget(LastFmController::kKeychainService);
  LastFmController controller(keychain);
  signIn(controller, "bob");
  std::string const key = keychain->password(LastFmController::kKeychainService);
  EXPECT_EQ(key.size(), 32u);
  // The shell starts even if the tool cannot be run, so a missing tool does not show as a null
  // pipe; it gives no output, and the comparison with the key fails instead.
  FILE* pipe = popen("secret-tool lookup service com.corvel.tulk.lastfm 2>/dev/null", "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[128] = {};
  std::size_t const read = fread(buffer, 1, sizeof buffer - 1, pipe);
  pclose(pipe);
  EXPECT_EQ(std::string(buffer, read), key);
  controller.setEnabled(false);
  EXPECT_EQ(keychain->password(LastFmController::kKeychainService), "");
}

TEST_F(LastFmControllerTest, ScrobblesAfterHalfTheSongOrFourMinutes) {
  struct Case {
    double songSeconds;
    double listenedBeforeScrobble;  // negative: never scrobbled
  };
  // A song of 29.9 seconds is too short and one of 30 is just long enough. Half of 600 is 300, so
  // the limit of 240 applies; half of 360 is 180, which comes before that limit.
  Case const cases[] = {{29.9, -1}, {30, 15}, {600, 240}, {360, 180}};
  LastFmController controller(_keychain);
  signIn(controller);
  int serial = 0;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.songSeconds);
    std::size_t const before = scrobbles();
    // A fresh id each round makes the controller take it for a new song and start a new countdown.
    controller.setDisplayedSong(song("s" + std::to_string(++serial), c.songSeconds));
    double const needed = c.listenedBeforeScrobble < 0 ? c.songSeconds : c.listenedBeforeScrobble;
    // Stops one quarter short of the threshold, at 14.75 for the 30 second song, so that the next
    // quarter alone must trigger the scrobble. A song that is never scrobbled is heard to its end
    // instead.
    listen(controller, needed - 0.25);
    drainLastFm();
    EXPECT_EQ(scrobbles(), before);
    listen(controller, 0.25);
    drainLastFm();
    EXPECT_EQ(scrobbles(), before + (c.listenedBeforeScrobble < 0 ? 0 : 1));
    // Listening on never sends it twice.
    listen(controller, 30);
    drainLastFm();
    EXPECT_EQ(scrobbles(), before + (c.listenedBeforeScrobble < 0 ? 0 : 1));
  }
}

TEST_F(LastFmControllerTest, ScrobbleCarriesTheMomentTheSongWasFirstShown) {
  LastFmController controller(_keychain);
  signIn(controller);
  auto shown = LastFmController::Clock::time_point(std::chrono::seconds(1700000000));
  // The clock reads the local variable by reference, so changing it moves the controller's time.
  // It is set before the song is shown, since that is the moment recorded.
  controller.setClock([&shown] { return shown; });
  boost::shared_ptr<FakeSong> const first = song("a", 40);
  controller.setDisplayedSong(first);
  // Had the time of sending been used, the timestamp would be 1700000300 and not 1700000000.
  shown += std::chrono::minutes(5);
  // The same song shown again neither restarts the countdown nor announces.
  listen(controller, 10);
  // This is another object with the same id and values, so sameness does not depend on the
  // pointer. Half of 40 is 20, and 10 seconds heard leave 10.
  controller.setDisplayedSong(song("a", 40));
  EXPECT_DOUBLE_EQ(controller.timeLeftToScrobble(), 10);
  listen(controller, 10);
  drainLastFm();
  auto const calls = _lastFm.callsOf("track.scrobble");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].params.at("timestamp"), "1700000000");
  EXPECT_EQ(calls[0].params.at("artist"), "Artist");
  EXPECT_EQ(calls[0].params.at("track"), "Title");
  EXPECT_EQ(_lastFm.callsOf("track.updateNowPlaying").size(), 1u);
  ASSERT_TRUE(waitFor([&] { return controller.message() == "Artist - Title\nscrobbled"; }));
}

TEST_F(LastFmControllerTest, SongsWithoutArtistOrTitleAreLeftAloneAndTheTextStays) {
  LastFmController controller(_keychain);
  signIn(controller);
  for (auto const& candidate : {song("x", 200, "", "Title"), song("y", 200, "Artist", "")}) {
    controller.setDisplayedSong(candidate);
    // 200 seconds is twice the 100 that a song of this length would need, so a scrobble would be
    // due if these songs were counted.
    listen(controller, 200);
    drainLastFm();
    EXPECT_EQ(controller.message(), "Logged in as alice");
  }
  EXPECT_TRUE(_lastFm.callsOf("track.updateNowPlaying").empty());
  EXPECT_EQ(scrobbles(), 0u);
}

TEST_F(LastFmControllerTest, CountdownTextIsRefreshedEverySecond) {
  LastFmController controller(_keychain);
  signIn(controller);
  // The threshold is 126.25 seconds. After one quarter 126.00 are left, still 126 whole seconds,
  // and the text stays; after the second 125.75 are left, and 125 whole seconds show as 02:05.
  controller.setDisplayedSong(song("a", 126.25 * 2));
  listen(controller, 0.25);
  EXPECT_EQ(controller.message(), "Logged in as alice");
  listen(controller, 0.25);
  EXPECT_EQ(controller.message(), "Artist - Title\n02:05 left until scrobbled");
}

TEST_F(LastFmControllerTest, SwitchingOffWithAScrobbleQueuedSendsNothing) {
  LastFmController controller(_keychain);
  signIn(controller);
  controller.setDisplayedSong(song("a", 30));
  // Hold the Last.fm executor so the scrobble waits in its queue.
  std::promise<void> release;
  // A shared future can be copied into the task's capture, which a plain future cannot.
  std::shared_future<void> released = release.get_future().share();
  LastFmProtocol::lastFmExecutor()->addTask([released] { released.wait(); });
  listen(controller, 15);
  controller.setEnabled(false);
  // Released only after the switch is off, so the queued scrobble meets a signed-out controller
  // when its turn comes. It must also come before the drain, which would otherwise wait behind the
  // held task for ever.
  release.set_value();
  drainLastFm();
  EXPECT_EQ(scrobbles(), 0u);
  EXPECT_EQ(_keychain->password(LastFmController::kKeychainService), "");
  EXPECT_TRUE(controller.message().isEmpty());
}

TEST_F(LastFmControllerTest, ALateScrobbleAnswerLeavesTheNextSongAlone) {
  LastFmController controller(_keychain);
  signIn(controller);
  controller.setDisplayedSong(song("a", 30, "First", "One"));
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  LastFmProtocol::lastFmExecutor()->addTask([released] { released.wait(); });
  listen(controller, 15);
  // The first song's scrobble is still queued here, so its answer arrives while the second song is
  // the one displayed.
  controller.setDisplayedSong(song("b", 30, "Second", "Two"));
  release.set_value();
  drainLastFm();
  EXPECT_EQ(scrobbles(), 1u);
  // The second song is still counted down and scrobbled on its own.
  listen(controller, 15);
  drainLastFm();
  EXPECT_EQ(scrobbles(), 2u);
  auto const calls = _lastFm.callsOf("track.scrobble");
  EXPECT_EQ(calls[1].params.at("artist"), "Second");
}

// The pane after a scrobble whose answer comes once the next song shows:
// while the text still counts the scrobbled song down it says "scrobbled";
// once the next song's own countdown shows, that stays.
TEST_F(LastFmControllerTest, TheScrobbledLineFollowsAnAnswerThatComesAfterTheNextSongShows) {
  struct Case {
    char const* name;
    double listenedToTheNext;  // before the first song's answer comes
    char const* text;
  };
  // One second heard of the second song's 15 leaves 14, and its countdown has by then replaced the
  // first song's text.
  Case const cases[] = {
      {"the next song not counted yet", 0, "First - One\nscrobbled"},
      {"the next song counting", 1, "Second - Two\n00:14 left until scrobbled"},
  };
  LastFmController controller(_keychain);
  LastFmPane pane(&controller);
  signIn(controller);
  int serial = 0;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    ++serial;
    controller.setDisplayedSong(song("a" + std::to_string(serial), 30, "First", "One"));
    // The answer waits behind a task that holds the Last.fm executor.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    LastFmProtocol::lastFmExecutor()->addTask([released] { released.wait(); });
    listen(controller, 15);
    // The threshold is reached but the answer is held back, so the countdown stands at zero and
    // does not yet say "scrobbled".
    EXPECT_EQ(pane.messageLabel()->text(), "First - One\n00:00 left until scrobbled");
    controller.setDisplayedSong(song("b" + std::to_string(serial), 30, "Second", "Two"));
    listen(controller, c.listenedToTheNext);
    release.set_value();
    drainLastFm();
    ASSERT_TRUE(waitFor([&] { return pane.messageLabel()->text() == c.text; }))
        << pane.messageLabel()->text().toStdString();
    // The next song is counted down and scrobbled on its own all the same.
    listen(controller, 15 - c.listenedToTheNext);
    drainLastFm();
    ASSERT_TRUE(waitFor([&] { return pane.messageLabel()->text() == "Second - Two\nscrobbled"; }))
        << pane.messageLabel()->text().toStdString();
  }
  // Two rounds with two songs each, every song sent once.
  EXPECT_EQ(scrobbles(), 4u);
}

TEST_F(LastFmControllerTest, ASongShownBeforeAuthorisationNeedsItsFullListening) {
  LastFmController controller(_keychain);
  controller.setDisplayedSong(song("a", 100));
  listen(controller, 5);
  signIn(controller);
  // Half of 100 is 50. Had the 5 seconds before sign-in counted, 5 + 49 = 54 would already have
  // scrobbled; only the 50th second after sign-in does.
  listen(controller, 49);
  drainLastFm();
  EXPECT_EQ(scrobbles(), 0u);
  listen(controller, 1);
  drainLastFm();
  EXPECT_EQ(scrobbles(), 1u);
}

TEST_F(LastFmControllerTest, WithoutAKeyThePaneSaysSoTheSwitchStaysOffAndNothingIsSent) {
  // A session a build with a key stored stays for such a build.
  std::string const stored(32, 'a');
  _keychain->save(LastFmController::kKeychainService, "alice", stored);
  struct Case {
    char const* apiKey;
    char const* secret;
  } const cases[] = {{"", ""}, {Standin::LastFm::kApiKey, ""}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.apiKey);
    LastFmSettings settings = _settings;
    settings.apiKey = c.apiKey;
    settings.sharedSecret = c.secret;
    useSettings(settings);
    LastFmController controller(_keychain);
    LastFmPane pane(&controller);
    controller.appStarted();
    EXPECT_FALSE(pane.enabledBox()->isChecked());
    EXPECT_FALSE(pane.enabledBox()->isEnabled());
    EXPECT_EQ(pane.messageLabel()->text(), "Last.fm is not set up in this build");
    // Asked to switch on all the same: it stays off.
    controller.setEnabled(true);
    EXPECT_FALSE(pane.enabledBox()->isChecked());
    EXPECT_FALSE(controller.enabled());
    controller.applicationDidBecomeActive();
    controller.setDisplayedSong(song("a", 30));
    // Well past the 15 seconds a song of this length needs, so a controller that was on would have
    // sent a scrobble.
    listen(controller, 30);
    drainLastFm();
    EXPECT_EQ(pane.messageLabel()->text(), "Last.fm is not set up in this build");
  }
  EXPECT_TRUE(_lastFm.calls().empty());
  EXPECT_TRUE(opened().empty());
  // Neither the start nor the refused switch may touch the stored session, unlike switching off a
  // signed-in controller, which removes it.
  EXPECT_EQ(_keychain->password(LastFmController::kKeychainService), stored);
}

TEST(LastFmParamsTest, ParametersFollowTheSongsValues) {
  auto full = FakeSong::create("a", {{"artist", "A"}, {"title", "T"}, {"album", ""}, {"albumArtist", "B"}},
                               {{"track", 3}, {"durationMillis", 61999}});
  // The song's title goes out as "track" and its track number as "trackNumber". The duration is
  // cut to whole seconds, so 61999 milliseconds give 61.
  LastFmParams const params = LastFmController::songParams(*full);
  EXPECT_EQ(params, (LastFmParams{{"artist", "A"}, {"track", "T"}, {"album", ""}, {"albumArtist", "B"},
                                  {"trackNumber", "3"}, {"duration", "61"}}));
  // An album artist equal to the artist is left out, as are numbers the song lacks. Neither "\xff"
  // nor "\xc3" is valid UTF-8: the title still gets its entry, while the album gets none.
  auto sameArtist = FakeSong::create("b", {{"artist", "A"}, {"title", "\xff"}, {"album", "\xc3"}, {"albumArtist", "A"}});
  EXPECT_EQ(LastFmController::songParams(*sameArtist), (LastFmParams{{"artist", "A"}, {"track", ""}}));
}

}  // namespace
}  // namespace Tulk

#include "core/app/last_fm_protocol.h"

#include <chrono>
#include <map>
#include <mutex>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "core/contracts/downloads.h"
#include "core/contracts/i_keychain.h"
#include "core/app/last_fm_keychain.h"
#include "core/base/log_stream.h"
#include "core/base/main_queue.h"
#include "core/base/md5.h"
#include "tests/app/last_fm_test_env.h"

namespace Tulk {
namespace {

using std::chrono::milliseconds;

// Keeps entries in memory, so that the sign-in test can save a session, look at what was stored
// and restore it. One mutex guards the map in every method.
class MemoryKeychain : public IKeychain {
 public:
  struct Item {
    std::string userName, data;
  };
  std::string userName(std::string const& service) override {
    std::lock_guard<std::mutex> lock(_mutex);
    // operator[] adds an empty entry for an unknown service, so a missing item reads as an empty
    // string and not as a failure. It also means that reading changes the map and needs the full
    // lock.
    return _items[service].userName;
  }
  std::string password(std::string const& service) override {
    std::lock_guard<std::mutex> lock(_mutex);
    return _items[service].data;
  }
  void save(std::string const& service, std::string const& userName,
            std::string const& data) override {
    std::lock_guard<std::mutex> lock(_mutex);
    _items[service] = Item{userName, data};
  }
  void forget(std::string const& service) override {
    std::lock_guard<std::mutex> lock(_mutex);
    // Erasing an unknown service does nothing. Afterwards both getters give empty strings again.
    _items.erase(service);
  }

 private:
  std::mutex _mutex;
  std::map<std::string, Item> _items;
};

// Every log line while it lives.
class LogCapture {
 public:
  LogCapture() {
    // The sink that was in place is kept for the destructor. The lock is needed because work on
    // the Last.fm executor can log while the test's own thread reads the lines.
    _previous = Base::LogStream::setSink([this](std::string const& line) {
      std::lock_guard<std::mutex> lock(_mutex);
      _lines.push_back(line);
    });
  }
  // The sink holds a pointer to this object, so it has to be replaced before the members it writes
  // to are destroyed.
  ~LogCapture() { Base::LogStream::setSink(_previous); }
  // Hands out a copy made under the lock, so the caller can walk through it while logging goes on.
  std::vector<std::string> lines() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _lines;
  }

 private:
  Base::LogStream::Sink _previous;
  std::mutex _mutex;
  std::vector<std::string> _lines;
};

// Runs the work on the Last.fm executor, as every caller of the client must.
template <typename Work>
void onLastFm(Work const& work) {
  // Waiting for the end of the work is what lets callers capture their locals by reference and
  // read the results on the next line.
  LastFmProtocol::lastFmExecutor()->addTaskAndWait(work);
}

class LastFmProtocolTest : public LastFmTestEnv {};

TEST_F(LastFmProtocolTest, GetSignsRawValuesInByteOrderAndSendsThemEncoded) {
  // The names are set out of order on purpose of the check: "album" is the start of "albumArtist"
  // and so sorts before it, and "api_key" falls between the album names and "artist". The values
  // hold an ampersand, a space and a non-ASCII letter, so a signature made from the encoded text
  // would differ from one made from the raw text.
  LastFmParams params;
  params["artist"] = "Z&z";
  params["albumArtist"] = "x";
  params["album"] = "Ab C\xC3\xA9";  // a space and a two-byte letter
  std::string error;
  call("album.getInfo", params, false, error);

  std::vector<Standin::LastFm::Call> const calls = _lastFm.calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].signatureValid);
  EXPECT_EQ(calls[0].httpMethod, "GET");
  // "format" is sent but not signed; the secret closes the signed text.
  std::string const signature = md5Hex(
      std::string("albumAb C\xC3\xA9") + "albumArtistx" + "api_key" +
      Standin::LastFm::kApiKey + "artistZ&z" + "methodalbum.getInfo" +
      Standin::LastFm::kSecret);
  // The space travels as %20 and not as a plus sign, and even the dot in the method name is
  // encoded, as %2E. "format" stands at its sorted place although it is unsigned, while "api_sig"
  // comes last, outside the sorted order.
  EXPECT_EQ(calls[0].wire, std::string("album=Ab%20C%C3%A9&albumArtist=x") +
                               "&api_key=" + Standin::LastFm::kApiKey +
                               "&artist=Z%26z&format=json" +
                               "&method=album%2EgetInfo&api_sig=" + signature);
  // The address is the endpoint, "?" and the parameters.
  std::vector<Standin::RecordedRequest> const requests =
      _server.requestsTo("/2.0/");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].query, calls[0].wire);
  EXPECT_TRUE(requests[0].body.empty());
  // Last.fm did not know the album: its message is the error.
  EXPECT_EQ(error, "Album not found");
}

TEST_F(LastFmProtocolTest, PostSendsTheEndpointAloneWithAFormBody) {
  // authorize grants the token to the user and returns the key its session will have, so the
  // client starts out with the same key that getSession then makes valid at the service.
  boost::shared_ptr<LastFmProtocol> client =
      LastFmProtocol::create(_lastFm.authorize("t", "ann"), "ann");
  // The stand-in hands out sessions only through getSession.
  ASSERT_TRUE(client->getSession("t"));
  LastFmParams params;
  params["track"] = "One Two";
  params["artist"] = "A";
  params["timestamp"] = "1700000000";
  std::string error;
  EXPECT_TRUE(client->scrobble(params, error)) << error;
  EXPECT_TRUE(client->updateNowPlaying(params));

  std::vector<Standin::LastFm::Call> const posts = _lastFm.callsOf("track.scrobble");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_TRUE(posts[0].signatureValid);
  EXPECT_EQ(posts[0].httpMethod, "POST");
  EXPECT_EQ(posts[0].contentType, "application/x-www-form-urlencoded");
  EXPECT_EQ(posts[0].params.at("sk"), client->sessionKey());
  std::string const& wire = posts[0].wire;
  // The marker is 9 characters long, so at + 9 is the first digit of the signature. Exactly 32
  // characters may follow it, which shows both that the MD5 is written in full and that nothing
  // comes after it in the body.
  std::size_t const at = wire.rfind("&api_sig=");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(wire.size() - at - 9, 32u);
  // Starting at the first digit, finding no other character means that the signature is lower-case
  // hexadecimal to its end.
  EXPECT_EQ(wire.find_first_not_of("0123456789abcdef", at + 9), std::string::npos);
  // Looks at every POST to the endpoint, not just the scrobble. Other methods are passed over
  // because a GET rightly has its parameters in the query.
  for (Standin::RecordedRequest const& request : _server.requestsTo("/2.0/")) {
    if (request.method == "POST") {
      EXPECT_TRUE(request.query.empty());
    }
  }
  EXPECT_EQ(_lastFm.callsOf("track.updateNowPlaying").size(), 1u);
}

TEST_F(LastFmProtocolTest, AWrongSecretIsRefusedByTheService) {
  // A copy of the fixture's settings keeps the key and the hosts, so the secret is the only
  // difference and the refusal can come only from the signature.
  LastFmSettings settings = _settings;
  settings.sharedSecret = "00000000000000000000000000000000";
  useSettings(settings);
  std::string error;
  Json::Value const answer = call("auth.getToken", LastFmParams(), false, error);
  EXPECT_TRUE(answer.isNull());
  EXPECT_EQ(error, "Invalid method signature supplied");
  ASSERT_EQ(_lastFm.calls().size(), 1u);
  EXPECT_FALSE(_lastFm.calls()[0].signatureValid);
  // The secret itself never travels.
  EXPECT_EQ(_lastFm.calls()[0].wire.find(settings.sharedSecret), std::string::npos);
}

TEST_F(LastFmProtocolTest, WithoutAKeyAndASecretNoCallIsMade) {
  // The first round has neither key nor secret, the second has the key alone. Both must fail with
  // the same text.
  for (bool keyOnly : {false, true}) {
    LastFmSettings settings = _settings;
    if (!keyOnly) settings.apiKey.clear();
    settings.sharedSecret.clear();
    useSettings(settings);
    std::string error;
    EXPECT_TRUE(call("auth.getToken", LastFmParams(), false, error).isNull());
    EXPECT_EQ(error, "Last.fm is not set up in this build");
  }
  // Checked after both rounds, so a request from either would show here.
  EXPECT_TRUE(_lastFm.calls().empty());
}

// The oversized body is 12 bytes of JSON around limit - 11 letters, which makes limit + 1. The
// message of an error answer is preferred, and the error value itself is the text when the message
// is absent or empty. A bad status outweighs the body: the 503 row carries a message, yet the
// caller sees only the connection error. An error member that is null counts as no error.
TEST_F(LastFmProtocolTest, FailedAnswersGiveTheirTexts) {
  // Nested deeper than the parser goes.
  std::string const deep = "{\"a\":" + std::string(1100, '[') + std::string(1100, ']') + "}";
  // One byte over the limit of an answer.
  std::string const tooLarge = "{\"token\":\"" +
                               std::string(kServiceAnswerLimit - 11, 'x') + "\"}";
  struct Case {
    char const* body;
    int status;
    char const* error;
    // False means that the returned value is not checked, not that it must be something other than
    // null.
    bool nullAnswer;
  } const cases[] = {
      {"{\"error\":9,\"message\":\"Invalid session key\"}", 200, "Invalid session key", true},
      {"{\"error\":9}", 200, "9", true},
      {"{\"error\":9,\"message\":\"\"}", 200, "9", true},
      {"{\"error\":\"x\"}", 200, "x", true},
      {"", 200, "Error in response", false},
      {"<html>Bad gateway</html>", 200, "Error in response", false},
      {deep.c_str(), 200, "Error in response", true},
      {tooLarge.c_str(), 200, "Error in response", true},
      {"{\"error\":9,\"message\":\"Busy\"}", 503, "Error connecting", true},
      {"{\"error\":null,\"token\":\"abc\"}", 200, "", false},
  };
  for (Case const& c : cases) {
    // Cut to 60 characters, since two of the bodies are far too long to print with a failure.
    SCOPED_TRACE(std::string(c.body).substr(0, 60));
    _lastFm.answerRaw("auth.getToken", c.body, c.status);
    std::string error;
    Json::Value const answer = call("auth.getToken", LastFmParams(), false, error);
    EXPECT_EQ(error, c.error);
    if (c.nullAnswer) {
      EXPECT_TRUE(answer.isNull());
    }
  }
}

// Last.fm's answers are outside input: whatever shape stands where an
// object or a text belongs, the client answers as for a missing member, a
// sign-in stays signed out and the program goes on.
TEST_F(LastFmProtocolTest, AnswersOfTheWrongShapeLeaveTheUserSignedOut) {
  // Each row gives the reply to both requests of a sign-in and the text the user would see. An
  // empty message means a silent failure: without a token and without an error there is nothing to
  // report.
  struct Case {
    char const* tokenAnswer;
    char const* sessionAnswer;  // asked only once a token came
    char const* message;
  } const cases[] = {
      // Token answers: no token is no sign-in, and nothing to show.
      {"[]", "", ""},
      {"[{\"token\":\"t\"}]", "", ""},
      {"42", "", ""},
      {"\"t\"", "", ""},
      {"null", "", ""},
      {"{\"token\":{\"id\":\"t\"}}", "", ""},
      {"{\"token\":[\"t\"]}", "", ""},
      {"{\"token\":null}", "", ""},
      // Error answers whose error gives no text still are errors.
      {"{\"error\":[9]}", "", "Error in response"},
      {"{\"error\":{\"code\":9}}", "", "Error in response"},
      {"{\"error\":\"\"}", "", "Error in response"},
      {"{\"error\":9,\"message\":{\"text\":\"x\"}}", "", "9"},
      {"{\"error\":99999999999999999999999,\"message\":\"Busy\"}", "", "Busy"},
      // Session answers: the token is kept waiting.
      {"{\"token\":\"t\"}", "[]", "Waiting for authorization..."},
      {"{\"token\":\"t\"}", "7", "Waiting for authorization..."},
      {"{\"token\":\"t\"}", "\"session\"", "Waiting for authorization..."},
      {"{\"token\":\"t\"}", "null", "Waiting for authorization..."},
      {"{\"token\":\"t\"}", "{\"session\":[{\"key\":\"k\",\"name\":\"ann\"}]}",
       "Waiting for authorization..."},
      {"{\"token\":\"t\"}", "{\"session\":\"k\"}", "Waiting for authorization..."},
      {"{\"token\":\"t\"}", "{\"session\":18446744073709551616}",
       "Waiting for authorization..."},
      {"{\"token\":\"t\"}", "{\"session\":{\"key\":{\"k\":1},\"name\":\"ann\"}}",
       "Waiting for authorization..."},
      {"{\"token\":\"t\"}", "{\"session\":{\"key\":\"k\",\"name\":[\"ann\"]}}",
       "Waiting for authorization..."},
      // A key without its name is no session either.
      {"{\"token\":\"t\"}", "{\"session\":{\"key\":\"k\"}}", "Waiting for authorization..."},
      {"{\"token\":\"t\"}", "{\"session\":{\"name\":\"ann\"}}", "Waiting for authorization..."},
      {"{\"token\":\"t\"}", "{\"session\":{\"key\":\"k\"},\"error\":[]}",
       "Waiting for authorization..."},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.tokenAnswer) + " / " + c.sessionAnswer);
    _lastFm.answerRaw("auth.getToken", c.tokenAnswer);
    _lastFm.answerRaw("auth.getSession", c.sessionAnswer);
    // A new client for each row, because a client that already holds a token tries that one again
    // and would not ask for the row's token answer.
    boost::shared_ptr<LastFmProtocol> client = LastFmProtocol::create("", "");
    // Starts as true so that the check for false proves that authenticate returned a result.
    bool done = true;
    std::string message;
    onLastFm([&] { done = client->authenticate(message); });
    EXPECT_FALSE(done);
    EXPECT_EQ(message, c.message);
    EXPECT_FALSE(client->isAuthenticated());
    EXPECT_EQ(client->sessionKey(), "");
    EXPECT_EQ(client->userName(), "");
  }
  // The same client signs in once Last.fm answers as it should.
  _lastFm.clearRaw("auth.getToken");
  _lastFm.clearRaw("auth.getSession");
  boost::shared_ptr<LastFmProtocol> client = LastFmProtocol::create("", "");
  std::string message;
  onLastFm([&] { client->authenticate(message); });
  // Exactly one token: the raw token answers above do not count as issued, and this client asked
  // just once. The test needs its value to grant it.
  ASSERT_EQ(_lastFm.tokensIssued().size(), 1u);
  _lastFm.authorize(_lastFm.tokensIssued()[0], "ann");
  bool done = false;
  onLastFm([&] { done = client->authenticate(message); });
  EXPECT_TRUE(done);
  EXPECT_EQ(client->userName(), "ann");
  // Pages are opened by work on the main queue. What these sign-ins left there is run while the
  // fixture still exists.
  Base::MainQueue::runPending();
}

TEST_F(LastFmProtocolTest, AScrobbleAnsweredInAnotherShapeFailsOnlyOnAnError) {
  boost::shared_ptr<LastFmProtocol> client =
      LastFmProtocol::create(_lastFm.authorize("t", "ann"), "ann");
  ASSERT_TRUE(client->getSession("t"));
  LastFmParams params;
  params["artist"] = "A";
  params["track"] = "T";
  params["timestamp"] = "1700000000";
  // An answer counts as taken unless it has an error member other than null, so a bare number or
  // an array passes. For a failure the text is the message if it is usable, then the error value
  // as text, then the general phrase. Thus false gives "false", and -18446744073709551615, too
  // large for a 64-bit integer, is read as a double and printed as -1.8446744073709552e+19.
  struct Case {
    char const* answer;
    char const* error;  // empty: taken
  } const cases[] = {
      {"[]", ""},
      {"42", ""},
      {"\"accepted\"", ""},
      {"null", ""},
      {"{\"scrobbles\":[1,{\"@attr\":18446744073709551616}]}", ""},
      {"{\"error\":null}", ""},
      {"{\"error\":[]}", "Error in response"},
      {"{\"error\":{}}", "Error in response"},
      {"{\"error\":\"\",\"message\":null}", "Error in response"},
      {"{\"error\":{},\"message\":\"Busy\"}", "Busy"},
      {"{\"error\":false}", "false"},
      {"{\"error\":-18446744073709551615}", "-1.8446744073709552e+19"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.answer);
    _lastFm.answerRaw("track.scrobble", c.answer);
    _lastFm.answerRaw("track.updateNowPlaying", c.answer);
    // Fresh for each row, since a row that succeeds expects it to be still empty.
    std::string error;
    // The comparison is true when the row expects no error text, so one column decides both the
    // text and the two return values.
    EXPECT_EQ(client->scrobble(params, error), *c.error == 0);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(client->updateNowPlaying(params), *c.error == 0);
    // A refused scrobble must not sign the user out, whatever the shape of the error.
    EXPECT_TRUE(client->isAuthenticated());
  }
}

TEST_F(LastFmProtocolTest, NoServerIsAConnectionError) {
  std::string host;
  {
    // The server is given a port and is destroyed at the end of the block. The address left in
    // host is then well formed, but nothing listens there any more.
    Standin::Server gone;
    host = "127.0.0.1:" + std::to_string(gone.port());
  }
  LastFmSettings settings = _settings;
  settings.apiHost = host;
  useSettings(settings);
  std::string error;
  boost::shared_ptr<LastFmProtocol> client = LastFmProtocol::create("", "");
  EXPECT_EQ(client->getToken(error), "");
  EXPECT_EQ(error, "Error connecting");
}

TEST_F(LastFmProtocolTest, AuthorisationOpensThePageOnceAndKeepsTheKeyInTheKeychain) {
  // Set up before the client exists, so the search for the key at the end covers the whole sign-in
  // as well as saving and restoring.
  LogCapture log;
  boost::shared_ptr<LastFmProtocol> client = LastFmProtocol::create("", "");
  bool done = true;
  std::string message;
  onLastFm([&] { done = client->authenticate(message); });
  EXPECT_FALSE(done);
  EXPECT_EQ(message, "Waiting for authorization...");
  // authenticate only queues the opening of the page, so the main queue has to run until it
  // happens. The 30 seconds are an upper limit; the wait ends as soon as the page is there.
  ASSERT_TRUE(Base::MainQueue::runUntil([this] { return !opened().empty(); },
                                        std::chrono::seconds(30)));
  std::vector<std::string> const tokens = _lastFm.tokensIssued();
  ASSERT_EQ(tokens.size(), 1u);
  // The page must carry the same token that the client keeps, since granting any other would never
  // complete this sign-in.
  EXPECT_EQ(opened()[0], "http://" + _lastFm.apiHost() + "/api/auth/?api_key=" +
                             Standin::LastFm::kApiKey + "&token=" + tokens[0]);

  // Not granted yet: the same token is tried again, no second page.
  message.clear();
  onLastFm([&] { done = client->authenticate(message); });
  EXPECT_FALSE(done);
  EXPECT_EQ(message, "Waiting for authorization...");
  // A second page would show up only after the queue has run, so without this the count below
  // would prove nothing.
  Base::MainQueue::runPending();
  EXPECT_EQ(opened().size(), 1u);
  EXPECT_EQ(_lastFm.tokensIssued().size(), 1u);
  EXPECT_FALSE(client->isAuthenticated());

  // Granting the token changes nothing in the client by itself. The next authenticate fetches the
  // session, and its key must be the one returned here.
  std::string const key = _lastFm.authorize(tokens[0], "ann");
  onLastFm([&] { done = client->authenticate(message); });
  EXPECT_TRUE(done);
  EXPECT_TRUE(client->isAuthenticated());
  EXPECT_EQ(client->sessionKey(), key);
  EXPECT_EQ(client->userName(), "ann");

  boost::shared_ptr<MemoryKeychain> keychain = boost::make_shared<MemoryKeychain>();
  LastFmKeychain stored(keychain);
  stored.save(*client);
  // The session key is stored as the password and the Last.fm name as the user name, both under
  // one service name.
  EXPECT_EQ(keychain->password("com.corvel.tulk.lastfm"), key);
  EXPECT_EQ(keychain->userName("com.corvel.tulk.lastfm"), "ann");
  boost::shared_ptr<LastFmProtocol> restored = stored.restore();
  ASSERT_TRUE(restored);
  EXPECT_TRUE(restored->isAuthenticated());
  EXPECT_EQ(restored->userName(), "ann");
  stored.forget();
  // After forgetting, the keychain gives empty strings for the entry, and restore must answer that
  // with a null pointer and not with a client without a session.
  EXPECT_FALSE(stored.restore());

  // The session key stands for the user's account, so no log line may contain it. The line is
  // printed on failure to show which one did.
  for (std::string const& line : log.lines()) {
    EXPECT_EQ(line.find(key), std::string::npos) << line;
  }
}

TEST_F(LastFmProtocolTest, AFailedTokenRequestOpensNothingAndTheNextStepStartsOver) {
  boost::shared_ptr<LastFmProtocol> client = LastFmProtocol::create("", "");
  // The failure is in the status, so the caller gets the connection error and not the one for an
  // unreadable body.
  _lastFm.answerRaw("auth.getToken", "", 500);
  bool done = true;
  std::string message;
  onLastFm([&] { done = client->authenticate(message); });
  EXPECT_FALSE(done);
  EXPECT_EQ(message, "Error connecting");
  // Runs the queue first, so that a page opened by mistake would be counted.
  Base::MainQueue::runPending();
  EXPECT_TRUE(opened().empty());
  EXPECT_TRUE(_lastFm.callsOf("auth.getSession").empty());

  _lastFm.clearRaw("auth.getToken");
  message.clear();
  // The same client is used again: the failed request must leave no half-finished state, so this
  // call asks for a new token and goes on to open its page.
  onLastFm([&] { done = client->authenticate(message); });
  EXPECT_EQ(message, "Waiting for authorization...");
  EXPECT_TRUE(Base::MainQueue::runUntil([this] { return opened().size() == 1; },
                                        std::chrono::seconds(30)));
}

TEST_F(LastFmProtocolTest, ScrobbleWithAnUnknownSessionReportsLastFmsText) {
  boost::shared_ptr<LastFmProtocol> client = LastFmProtocol::create("nope", "ann");
  LastFmParams params;
  params["artist"] = "A";
  params["track"] = "T";
  std::string error;
  EXPECT_FALSE(client->scrobble(params, error));
  EXPECT_EQ(error, "Invalid session key - Please re-authenticate");
  // This call has no error argument, so the same refusal shows only as false.
  EXPECT_FALSE(client->updateNowPlaying(params));
}

TEST_F(LastFmProtocolTest, CallsOnTheLastFmExecutorStartAtLeastThreeTenthsApart) {
  int const kCalls = 4;
  std::mutex mutex;
  std::vector<std::chrono::steady_clock::time_point> starts;
  for (int i = 0; i < kCalls; ++i) {
    // The tasks use the locals by reference. They stay valid because the test waits behind the
    // tasks before it leaves this scope.
    LastFmProtocol::lastFmExecutor()->addTask([&] {
      {
        // The inner block gives the lock back before the request is made, so it is not held during
        // the transfer.
        std::lock_guard<std::mutex> lock(mutex);
        starts.push_back(std::chrono::steady_clock::now());
      }
      LastFmParams params;
      params["artist"] = "A";
      artistGetInfo(params);
    });
  }
  onLastFm([] {});  // behind the four, so they have all run
  std::vector<Standin::LastFm::Call> const calls = _lastFm.calls();
  ASSERT_EQ(calls.size(), static_cast<std::size_t>(kCalls));
  ASSERT_EQ(starts.size(), static_cast<std::size_t>(kCalls));
  // Measured where the spacing is made, as each task starts: when the
  // requests reach the service depends on the transfers and the scheduler
  // (a slow first transfer shrinks the next gap).
  for (int i = 1; i < kCalls; ++i) {
    // Four starts give three gaps, each measured from the start before it. The bound is one
    // millisecond below three tenths of a second, which leaves a little room for the clock.
    EXPECT_GE(starts[i] - starts[i - 1], milliseconds(299));
  }
}

}  // namespace
}  // namespace Tulk

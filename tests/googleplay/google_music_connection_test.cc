/*
 * Sends requests through GoogleMusicConnection to the test service and compares what arrives
 * there, and what call() returns, with exact texts. The fixture gives a new connection the
 * account's cookies and the test user agent, from which the URL's token and the headers are made.
 * A test may first set an answer or a fault, then calls, then reads the recorded calls and
 * problems. A null pointer from call() means failure; whether "no data" was printed tells an
 * answer that did not come, or was too long, from one that did not parse. The tests of method
 * names and of the logged URL need no server.
 */
#include "core/googleplay/google_music_connection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/base/encoding.h"
#include "core/contracts/downloads.h"
#include "tests/googleplay/service_test_util.h"

namespace Tulk {
namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

// [[null,1],[]]: the smallest parameters an array-format method accepts.
Json::Value envelope() {
  Json::Value value;
  Json::Reader().parse("[[null,1],[]]", value);
  return value;
}

class GoogleMusicConnectionTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    connection = GoogleMusicConnection::create();
    // Writing through the reference fits here, where one thread runs; the test with several
    // threads replaces the cookies with setCookies() instead.
    connection->cookies() = accountCookies();
    connection->setUserAgent(kTestUserAgent);
  }

  boost::shared_ptr<GoogleMusicConnection> connection;
};

// The whole name has to match, case included: "Search" and the bare prefix "radio/" are refused
// although "search" and "radio/loadradio" are accepted.
TEST(GoogleMusicConnectionNames, ArrayFormatMethods) {
  for (char const* name : {"search", "addtoplaylist", "radio/loadradio",
                           "explore/loadexplore", "getmixentries"})
    EXPECT_TRUE(GoogleMusicConnection::isJsArrayMethod(name)) << name;
  for (char const* name : {"Search", "loadalltracks", "", "radio/", "loadplaylist"})
    EXPECT_FALSE(GoogleMusicConnection::isJsArrayMethod(name)) << name;
}

TEST_F(GoogleMusicConnectionTest, ServiceUrls) {
  std::string const base = server.baseUrl() + "/music/services/";
  // Being an array-format method is not enough for format=jsarray: "addtoplaylist" is one, yet its
  // URL ends at the token, while "radio/loadradio" gets the parameter.
  EXPECT_EQ(base + "addtoplaylist?u=0&xt=standin-xt-token",
            connection->serviceUrl("addtoplaylist"));
  EXPECT_EQ(base + "radio/loadradio?u=0&xt=standin-xt-token&format=jsarray",
            connection->serviceUrl("radio/loadradio"));
  EXPECT_EQ(base + "loadalltracks?u=0&xt=standin-xt-token",
            connection->serviceUrl("loadalltracks"));

  // Without an xt cookie the URL is still built, and the parameter stays in it with an empty
  // value.
  connection->cookies().clear();
  EXPECT_EQ(base + "deletesong?u=0&xt=", connection->serviceUrl("deletesong"));
}

TEST_F(GoogleMusicConnectionTest, CookieLookup) {
  // Of two cookies with the same name the earlier in the list wins, so one appended later does not
  // replace the account's token.
  connection->cookies().push_back(makeCookie("xt", "second", ".standin.test"));
  EXPECT_EQ("standin-xt-token", connection->cookieNamed("xt").value());
  EXPECT_FALSE(connection->cookieNamed("XT").isValid());
}

TEST_F(GoogleMusicConnectionTest, HeadersFilterCookiesByDomain) {
  // The whole map is compared, so a header added to the connection has to be added here too. The
  // separator "; " follows the last cookie as well.
  std::map<std::string, std::string> const expected = {
      {"Accept-Encoding", "identity"},
      {"Cookie", "xt=standin-xt-token; SID=s1; "},
      {"Host", "music.standin.test"},
      {"Pragma", "no-cache"},
      {"User-Agent", "Tulk test agent"}};
  EXPECT_EQ(expected, connection->headers());

  connection->cookies() = {makeCookie("a", "1", ".elsewhere.test")};
  std::map<std::string, std::string> headers = connection->headers();
  // Counted before the lookup, since operator[] would insert an empty entry and make a missing
  // header look like an empty one.
  ASSERT_EQ(1u, headers.count("Cookie"));
  EXPECT_EQ("", headers["Cookie"]);
}

TEST_F(GoogleMusicConnectionTest, StringParameterTravelsInTheUrl) {
  boost::shared_ptr<Json::Value> answer =
      connection->call("loadplaylist", Json::Value("all"));
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->isObject());
  auto calls = service.callsTo("loadplaylist");
  ASSERT_EQ(1u, calls.size());
  // The string is put at the end of the query as it is, without a name or an equals sign, and
  // nothing is left for the body.
  EXPECT_EQ("u=0&xt=standin-xt-token&all", calls[0].query);
  EXPECT_EQ("", calls[0].body);
  EXPECT_TRUE(service.problems().empty()) << service.problems()[0];
}

TEST_F(GoogleMusicConnectionTest, BodiesRawOrFormEncoded) {
  struct Case {
    char const* method;
    Json::Value params;
    std::string body;
  };
  // Hides the function envelope() for the rest of this test. The value becomes [[null,1],"a/b"].
  Json::Value envelope(Json::arrayValue);
  envelope.append(Json::Value(Json::arrayValue));
  envelope[0].append(Json::Value());
  envelope[0].append(1);
  envelope.append("a/b");
  // A deep copy, so changing its second element leaves envelope alone. The literal below is the
  // four characters a\/b, and the expected body is the same as for the plain a/b.
  Json::Value escaped = envelope;
  escaped[1] = "a\\/b";  // the value's own backslash goes too
  Json::Value object(Json::objectValue);
  object["songIds"] = Json::Value(Json::arrayValue);
  object["songIds"].append("x/y");

  // The JSON writer ends its text with a newline, which is sent too: as it is in a raw body, as
  // %0A in a form. Null parameters are written out as null, so that body is not empty.
  std::vector<Case> const cases = {
      {"deletesong", Json::Value(), "json=null%0A"},
      {"search", envelope, "[[null,1],\"a/b\"]\n"},
      {"fetchalbum", escaped, "[[null,1],\"a/b\"]\n"},
      {"deletesong", object, "json=" + urlEncode("{\"songIds\":[\"x/y\"]}\n")},
      // Array format, yet a form body.
      {"addtoplaylist", object, "json=" + urlEncode("{\"songIds\":[\"x/y\"]}\n")},
  };
  for (Case const& c : cases) {
    // "deletesong" has two rows; without clearing, the second would find two recorded calls and
    // fail the count.
    service.clear();
    connection->call(c.method, c.params);
    auto calls = service.callsTo(c.method);
    ASSERT_EQ(1u, calls.size()) << c.method;
    EXPECT_EQ(c.body, calls[0].body) << c.method;
    // The stand-in checks Content-Type, Host, Cookie and the query.
    for (auto const& problem : service.problems()) ADD_FAILURE() << problem;
  }
}

TEST_F(GoogleMusicConnectionTest, ArrayAnswersArePatchedOutsideStrings) {
  // A gap between two commas or before a closing bracket becomes 0, and so does an empty array:
  // the inner list ends up as "a,,b", 0, "[]", 0 and the [] after it as 0. The same characters
  // inside quotes stay.
  service.setAnswer("search", "[[0,1],[[\"a,,b\",,\"[]\",],[]]]");
  boost::shared_ptr<Json::Value> answer =
      connection->call("search", envelope());
  ASSERT_TRUE(answer);
  Json::Reader reader;
  Json::Value expected;
  ASSERT_TRUE(reader.parse("[[0,1],[[\"a,,b\",0,\"[]\",0],0]]", expected));
  EXPECT_EQ(expected, *answer);

  // The object answer of "addtoplaylist" goes through the patch as well.
  service.setAnswer("addtoplaylist", "{\"songIds\":[],\"t\":\"[,]\"}");
  answer = connection->call("addtoplaylist", Json::Value(Json::objectValue));
  ASSERT_TRUE(answer);
  // The list the service sent empty is now the number 0, so code reading such an answer must be
  // ready for a number in a list's place.
  EXPECT_EQ(0, (*answer)["songIds"].asInt());
  EXPECT_EQ("[,]", (*answer)["t"].asString());

  // The patch reaches the outermost value too. The result is a pointer to 0, not a null pointer,
  // so an empty answer remains distinct from a failed call.
  service.setAnswer("radio/loadradio", "[]");
  answer = connection->call("radio/loadradio", envelope());
  ASSERT_TRUE(answer);
  EXPECT_EQ(Json::Value(0), *answer);
}

TEST_F(GoogleMusicConnectionTest, FailuresGiveNoAnswer) {
  Standin::Fault fault;
  fault.failStatus = 500;
  server.setFault("/music/services/deletesong", fault);
  CaptureStdout();
  EXPECT_FALSE(connection->call("deletesong", Json::Value(Json::objectValue)));
  std::string output = GetCapturedStdout();
  // The newline in front is the end of the request line that call() logs first; the message stands
  // on a line of its own.
  EXPECT_NE(std::string::npos, output.find("\nno data\n")) << output;

  // Not JSON (an empty answer included, and one nested deeper than the
  // parser goes): no answer and no message.
  std::string const deep = std::string(1200, '[') + "1" + std::string(1200, ']');
  for (std::string const& text : {std::string("not json"), std::string(" "), deep}) {
    service.setAnswer("modifyentries", text);
    CaptureStdout();
    EXPECT_FALSE(connection->call("modifyentries", Json::Value(Json::objectValue)));
    output = GetCapturedStdout();
    EXPECT_EQ(std::string::npos, output.find("no data")) << output;
  }
}

// The brackets and quotes add four bytes to the limit less three, which gives the limit plus one.
// Such an answer is reported as "no data", like a failed request, and not passed over silently
// like text that does not parse.
TEST_F(GoogleMusicConnectionTest, AnAnswerOverTheLimitIsNoAnswer) {
  // Valid JSON, one byte longer than any answer may be.
  service.setAnswer("modifyentries",
                    "[\"" + std::string(kServiceAnswerLimit - 3, 'x') + "\"]");
  CaptureStdout();
  EXPECT_FALSE(connection->call("modifyentries", Json::Value(Json::objectValue)));
  std::string const output = GetCapturedStdout();
  EXPECT_NE(std::string::npos, output.find("\nno data\n")) << output.substr(0, 200);
}

TEST_F(GoogleMusicConnectionTest, LogLineHidesTheToken) {
  CaptureStdout();
  connection->call("loadplaylist", Json::Value("all"));
  std::string const output = GetCapturedStdout();
  // The whole output is compared, so a call that succeeds may print this line and nothing more.
  EXPECT_EQ("send request: " + server.baseUrl() +
                "/music/services/loadplaylist?u=0&xt=...&all\n",
            output);
  EXPECT_EQ(std::string::npos, output.find("standin-xt-token"));
}

TEST(GoogleMusicConnectionLog, LoggableUrl) {
  struct Case {
    char const* url;
    char const* logged;
  };
  // The token's value ends at the next & or at the end of the URL, and an empty one is left empty.
  // "next=1" contains "xt=" but is another parameter, so a plain search for that text would hide
  // the wrong value.
  for (Case const& c : std::vector<Case>{
           {"h/p?u=0&xt=secret&format=jsarray", "h/p?u=0&xt=...&format=jsarray"},
           {"h/p?xt=secret", "h/p?xt=..."},
           {"h/p?u=0&xt=", "h/p?u=0&xt="},
           {"h/p?u=0&next=1", "h/p?u=0&next=1"},
           {"h/p", "h/p"}})
    EXPECT_EQ(c.logged, GoogleMusicConnection::loggableUrl(c.url)) << c.url;
}

}  // namespace
}  // namespace Tulk

namespace Tulk {
namespace {

// Several request threads at once while the sign-in replaces the cookies:
// every request goes out whole, with the account's token and cookies.
TEST_F(GoogleMusicConnectionTest, ConcurrentCallsWhileCookiesAreReplaced) {
  int const threads = 4;
  int const callsPerThread = 6;
  std::atomic<int> answered(0);
  std::atomic<bool> done(false);
  // The new cookies equal the old ones, so a request must look the same whether it is built before
  // or after a replacement; one that mixes in a half-written state shows up among the problems or
  // as a missing answer.
  std::thread replacer([this, &done] {
    while (!done.load()) {
      connection->setCookies(accountCookies());
      connection->setUserAgent(kTestUserAgent);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  std::vector<std::thread> callers;
  for (int t = 0; t < threads; ++t) {
    // t is captured by value because the loop goes on changing it while the threads run.
    callers.emplace_back([this, t, &answered] {
      for (int i = 0; i < callsPerThread; ++i) {
        // Neighbouring threads start with different kinds and then alternate, so raw and form
        // bodies can be under way together: 12 of each among the 24 calls.
        bool const raw = (t + i) % 2 == 0;
        boost::shared_ptr<Json::Value> answer =
            raw ? connection->call("radio/loadradio", envelope())
                : connection->call("deletesong", Json::Value(Json::objectValue));
        if (answer) ++answered;
      }
    });
  }
  // The callers end first, so the cookies keep changing until the last request is through. done
  // has to be set before the replacer is joined, or join() would wait forever.
  for (std::thread& caller : callers) caller.join();
  done = true;
  replacer.join();

  EXPECT_EQ(threads * callsPerThread, answered.load());
  EXPECT_EQ(static_cast<std::size_t>(threads * callsPerThread),
            service.calls().size());
  for (auto const& problem : service.problems()) ADD_FAILURE() << problem;
}

}  // namespace
}  // namespace Tulk

#include <gtest/gtest.h>

#include <boost/thread/locks.hpp>
#include <boost/thread/mutex.hpp>
#include <cctype>

#include "core/base/log_stream.h"
#include "core/googleplay/google_music_protocol.h"
#include "core/contracts/downloads.h"
#include "core/googleplay/stream_signature.h"
#include "tests/googleplay/service_test_util.h"

namespace Tulk {
namespace {

// Collects the debug log's lines for the life of the object.
class LogCapture {
 public:
  LogCapture() {
    // The sink keeps a bare pointer to this object, so it must be taken out before the object
    // dies. The destructor does so by restoring the sink returned here, which means nested
    // captures have to end in the reverse order of their making.
    _previous = Base::LogStream::setSink([this](std::string const& line) {
      boost::lock_guard<boost::mutex> lock(_mutex);
      _lines.push_back(line);
    });
  }
  ~LogCapture() { Base::LogStream::setSink(_previous); }
  std::vector<std::string> lines() {
    // Returns a copy made under the lock, so a caller can walk the lines while others are still
    // being logged.
    boost::lock_guard<boost::mutex> lock(_mutex);
    return _lines;
  }
  std::string joined() {
    std::string all;
    // Goes through lines() and takes no lock itself, because boost::mutex is not recursive and a
    // second lock on the same thread would fail.
    for (std::string const& line : lines()) all += line + "\n";
    return all;
  }

 private:
  boost::mutex _mutex;
  std::vector<std::string> _lines;
  Base::LogStream::Sink _previous;
};

// Every byte of the stream, read part after part from offset 0.
std::string readStream(IPlaybackData& data) {
  std::string bytes;
  for (;;) {
    // The count of bytes read so far is also the next offset to ask for. A call that appends
    // nothing marks the end, which is why the size is noted before each call.
    std::size_t const before = bytes.size();
    data.access(static_cast<int>(before), [&bytes](char const* at, int count) {
      bytes.append(at, static_cast<std::size_t>(count));
    });
    if (bytes.size() == before) return bytes;
  }
}

class StreamRequestTest : public ProtocolTest {};

TEST(StreamSignatureTest, IdKinds) {
  // The empty id counts as an all-access id here, yet playSong("") still sends it as songid, as
  // the cases of IdParameterNames show.
  EXPECT_TRUE(isAllAccessId(""));
  EXPECT_TRUE(isAllAccessId("Tabc123"));
  EXPECT_FALSE(isAllAccessId("8c1f-22"));
}

TEST(StreamSignatureTest, SaltAndSignatureForms) {
  std::string const first = streamSalt();
  std::string const second = streamSalt();
  // A fresh salt for each request makes the signature of the same song differ between requests,
  // while the same salt and song give the same signature again.
  EXPECT_NE(first, second);
  for (std::string const& salt : {first, second}) {
    ASSERT_EQ(12u, salt.size());
    for (char c : salt) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)));
  }
  std::string const a = streamSignature(first, "song");
  EXPECT_NE(a, streamSignature(second, "song"));
  EXPECT_EQ(a, streamSignature(first, "song"));
  // An HMAC-SHA1 digest has 20 bytes, which base64 writes as 27 characters and one pad. The pad is
  // '.' instead of '=', so the length is 28 and the last character is fixed.
  ASSERT_EQ(28u, a.size());
  EXPECT_EQ('.', a.back());
  for (char c : a)
    EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' ||
                c == '_' || c == '.');
}

TEST(StreamSignatureTest, KnownDigest) {
  // RFC 2202 test case 2: HMAC-SHA1("Jefe", "what do ya want for nothing?")
  // = effcdf6ae5eb2fa2d27416d5f184df9c259a7c79, whose base64 is
  // 7/zfauXrL6LSdBbV8YTfnCWafHk=.
  GoogleMusicSettings settings;
  settings.clientKey = "Jefe";
  setGoogleMusicSettingsSource([settings] { return settings; });
  // The signed text is the song id followed by the salt, so the RFC's sentence is split with its
  // end passed first, as the salt. The expected value is the RFC digest with '/' turned into '_'
  // and '=' into '.'.
  EXPECT_EQ("7_zfauXrL6LSdBbV8YTfnCWafHk.",
            streamSignature(" for nothing?", "what do ya want"));
  // The settings source is global, so the key "Jefe" would otherwise stay in force for the tests
  // that follow.
  setGoogleMusicSettingsSource(GoogleMusicSettingsSource());
}

TEST_F(StreamRequestTest, IdParameterNames) {
  struct Case {
    char const* id;
    bool allAccess;  // through playAllAccessSong rather than playSong
    char const* expected;
  };
  // By playSong the id picks the parameter: "Tcat" goes as mjck, "8c1f-22" and the empty id as
  // songid. By playAllAccessSong both ids tried go as mjck, even the empty one.
  for (Case const& c : std::vector<Case>{{"8c1f-22", false, "songid=8c1f-22&"},
                                         {"Tcat", false, "mjck=Tcat&"},
                                         {"", false, "songid=&"},
                                         {"", true, "mjck=&"},
                                         {"Tcat", true, "mjck=Tcat&"}}) {
    // Forgets the calls of the case before, so that exactly one play call is expected below.
    service.clear();
    boost::shared_ptr<PlaybackData> data =
        c.allAccess ? protocol->playAllAccessSong(c.id) : protocol->playSong(c.id);
    EXPECT_FALSE(data);  // the stand-in has no stream for these ids
    auto calls = service.callsTo("play");
    ASSERT_EQ(1u, calls.size());
    // Position 0 means that the query begins with this text. The closing '&' in the expected part
    // makes sure the id ends there.
    EXPECT_EQ(0u, calls[0].query.find(std::string("u=0&pt=e&") + c.expected))
        << calls[0].query;
    // The stand-in verified the salt and the signature.
    for (auto const& problem : service.problems()) ADD_FAILURE() << problem;
  }
}

TEST_F(StreamRequestTest, OneUrlAnswer) {
  std::string const bytes = Standin::Server::patternBytes(1000);
  service.setStream("Tsong", bytes, 1);
  LogCapture log;
  std::vector<std::string> urls = protocol->streamUrls("Tsong", "mjck");
  ASSERT_EQ(1u, urls.size());
  EXPECT_EQ(0u, urls[0].find(server.url("/stream/Tsong?")));
  EXPECT_NE(std::string::npos, urls[0].find("signature=standin"));

  // The signed parts of both URLs stay out of the log.
  std::vector<std::string> const lines = log.lines();
  // Whole lines are compared, so anything logged after the path, such as a query, would fail the
  // test.
  ASSERT_EQ(2u, lines.size()) << log.joined();
  EXPECT_EQ("send play request: " + server.url("/music/play"), lines[0]);
  EXPECT_EQ("Got url: " + server.url("/stream/Tsong"), lines[1]);
  EXPECT_TRUE(service.problems().empty());

  boost::shared_ptr<PlaybackData> data = protocol->playAllAccessSong("Tsong");
  ASSERT_TRUE(data);
  EXPECT_EQ(1u, data->partCount());
  std::string const read = readStream(*data);
  EXPECT_EQ(bytes.size(), read.size());
  // Compared inside EXPECT_TRUE so that a mismatch does not print the whole stream; the size check
  // above gives the first hint.
  EXPECT_TRUE(bytes == read);
}

TEST_F(StreamRequestTest, PartUrlsAnswer) {
  std::string const bytes = Standin::Server::patternBytes(3000, 7);
  service.setStream("a-b", bytes, 3);
  LogCapture log;
  std::vector<std::string> urls = protocol->streamUrls("a-b", "songid");
  ASSERT_EQ(3u, urls.size());
  // Both ends of a range are inclusive: 0-1000 is 1001 bytes, and 2002-2999 the last 998 of the
  // 3000.
  EXPECT_NE(std::string::npos, urls[0].find("&range=0-1000&"));
  EXPECT_NE(std::string::npos, urls[2].find("&range=2002-2999&"));
  for (std::string const& url : urls)
    EXPECT_NE(std::string::npos, url.find("expire=")) << url;
  EXPECT_NE(std::string::npos, log.joined().find("Got urls: 3\n"));

  boost::shared_ptr<PlaybackData> data = protocol->playSong("a-b");
  ASSERT_TRUE(data);
  EXPECT_EQ(3u, data->partCount());
  std::string const read = readStream(*data);
  EXPECT_EQ(bytes.size(), read.size());
  EXPECT_TRUE(bytes == read);
}

TEST_F(StreamRequestTest, AnswersWithoutUsableUrls) {
  // Must outlive the loop, since the list below holds only a pointer to its characters. The deep
  // nesting has to end in the ordinary empty result like the other answers.
  std::string const deep =
      "{\"urls\":" + std::string(1100, '[') + std::string(1100, ']') + "}";
  // One wrong element spoils the whole list: ["a",{}] gives no data rather than the single URL
  // "a".
  for (char const* answer :
       {"{\"urls\":[]}", "{\"urls\":\"x\"}", "[1,2]", "", "not json",
        "{\"url\":\"\"}", "{\"url\":[\"a\"]}", "{\"urls\":[\"a\",{}]}",
        "{\"url\":\"\",\"urls\":null}", deep.c_str(), "5", "null", "\"http://h/x\"",
        "true", "[{\"url\":\"http://h/x\"}]", "{\"url\":5}", "{\"url\":{\"u\":\"a\"}}",
        "{\"url\":18446744073709551616}", "{\"urls\":[1,2]}", "{\"urls\":[null]}",
        "{\"urls\":[\"a\",1e308]}", "{\"urls\":[[\"a\"]]}", "{\"urls\":{\"0\":\"a\"}}"}) {
    service.setAnswer("play", answer);
    LogCapture log;
    EXPECT_FALSE(protocol->playAllAccessSong("Tx")) << answer;
    std::vector<std::string> const lines = log.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("no meaningful data", lines.back()) << answer;
  }
  // "url" wins over "urls".
  service.setAnswer("play", "{\"url\":\"http://h/x\",\"urls\":[\"a\",\"b\"]}");
  EXPECT_EQ(std::vector<std::string>{"http://h/x"},
            protocol->streamUrls("Tx", "mjck"));
}

TEST_F(StreamRequestTest, AnAnswerOverTheLimitGivesNoData) {
  // Well formed apart from its size: the x's alone fill the limit, and the 19 characters around
  // them take it over. Only the size can be the reason for the refusal.
  service.setAnswer("play", "{\"url\":\"http://h/" +
                                std::string(kServiceAnswerLimit, 'x') + "\"}");
  LogCapture log;
  EXPECT_FALSE(protocol->playAllAccessSong("Tx"));
  std::vector<std::string> const lines = log.lines();
  // Guards the index below, since size() - 2 would wrap around on a shorter log.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(std::string::npos, lines[lines.size() - 2].find(
                                   "is larger than " + std::to_string(kServiceAnswerLimit)))
      << lines[lines.size() - 2];
  EXPECT_EQ("no data", lines.back());
}

TEST_F(StreamRequestTest, RefusedRequestGivesNoData) {
  // Signed with another key: the stand-in refuses it.
  GoogleMusicSettings settings = currentGoogleMusicSettings();
  settings.clientKey = "ffffffff-ffff-ffff-ffff-ffffffffffff";
  setGoogleMusicSettingsSource([settings] { return settings; });
  LogCapture log;
  EXPECT_FALSE(protocol->playAllAccessSong("Tx"));
  ASSERT_FALSE(log.lines().empty());
  EXPECT_EQ("no data", log.lines().back());
  EXPECT_FALSE(service.problems().empty());
}

}  // namespace
}  // namespace Tulk

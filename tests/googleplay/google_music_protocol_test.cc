/*
 * Calls the methods of GoogleMusicProtocol and checks the exact JSON that reaches the test
 * service, how the library is loaded page by page, and what is printed when a request fails. Most
 * checks are tables whose rows hold a function taking the protocol, so one loop can send quite
 * different methods and then look up the recorded call by its name. The service and its recorded
 * calls are shared by the rows, which is why they are cleared or set anew for a row. loadAllTracks
 * hands its pages to a callback and marks the end with a null page, so it has tests of its own.
 */
#include "core/googleplay/google_music_protocol.h"

#include <gtest/gtest.h>

#include "core/base/encoding.h"
#include "tests/googleplay/service_test_util.h"

namespace Tulk {
namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

class GoogleMusicProtocolTest : public ProtocolTest {};

// Every method the client sends, with the exact body the service receives.
TEST_F(GoogleMusicProtocolTest, RequestBodiesOfEveryMethod) {
  typedef std::function<void(GoogleMusicProtocol&)> Send;
  struct Case {
    char const* method;
    Send send;
    std::string body;  // raw JSON, or the JSON that follows "json="
    // True for a form body: the loop then encodes the text and puts "json=" before it, which lets
    // the rows hold readable JSON.
    bool form;
  };
  // Three entries for the "modifyentries" row: the first goes out with "type":5 added, the second
  // unchanged, and the bare 7, not being an object, is left out. Ids with and without a dash are
  // told apart in other rows as well: createPlaylist pairs "a-b" with 7 and "c" with 5,
  // addToPlaylist gives them the types 1 and 2.
  Json::Value entries(Json::arrayValue);
  entries.append(Json::Value(Json::objectValue));
  entries[0]["id"] = "x";
  entries[0]["rating"] = 5;
  entries.append(Json::Value(Json::objectValue));
  entries[1]["id"] = "a-b";
  entries.append(7);

  // The body need not follow the order of the arguments: editPlaylist takes the name first but
  // sends the id first, and createStation sends its number before the name. Object keys come out
  // sorted, so the expected texts list them alphabetically. An empty string given to
  // fetchRadioFeed is sent as null, with the pair [5,""] in the last list; "st1" is sent itself
  // and leaves that list empty.
  std::vector<Case> const cases = {
      {"search", [](GoogleMusicProtocol& p) { p.search("abc"); },
       "[[null,1],[\"abc\",10]]\n", false},
      {"fetchartist", [](GoogleMusicProtocol& p) { p.fetchArtist("Ar/t"); },
       "[[null,1],[[\"Ar/t\"]]]\n", false},
      {"fetchalbum", [](GoogleMusicProtocol& p) { p.fetchAlbum("x\\/y"); },
       "[[null,1],[[\"x/y\"]]]\n", false},
      {"radio/fetchradiofeed", [](GoogleMusicProtocol& p) { p.fetchRadioFeed(""); },
       "[[null,1],[null,[],null,null,false,[[5,\"\"]]]]\n", false},
      {"radio/fetchradiofeed",
       [](GoogleMusicProtocol& p) { p.fetchRadioFeed("st1"); },
       "[[null,1],[\"st1\",[],null,null,false,[]]]\n", false},
      {"loadsharedplaylist",
       [](GoogleMusicProtocol& p) { p.loadSharedPlaylist("tok"); },
       "[[null,1],[\"tok\"]]\n", false},
      {"getephemthumbsup", [](GoogleMusicProtocol& p) { p.getEphemThumbsUp(); },
       "[[null,1],[]]\n", false},
      {"addsongstolocker",
       [](GoogleMusicProtocol& p) { p.addSongsToLocker({"a", "b"}); },
       "[[null,1],[[\"a\",\"b\"]]]\n", false},
      {"addsongstolocker", [](GoogleMusicProtocol& p) { p.addSongsToLocker({}); },
       "[[null,1],[[]]]\n", false},
      {"radio/loadradio", [](GoogleMusicProtocol& p) { p.loadRadio(); },
       "[[null,1],[null,false]]\n", false},
      {"radio/createstation",
       [](GoogleMusicProtocol& p) { p.createStation("seed", "Name", 3); },
       "[[null,1],[\"seed\",3,\"Name\",null,false]]\n", false},
      {"radio/deletestation", [](GoogleMusicProtocol& p) { p.deleteStation("st"); },
       "[[null,1],[\"st\"]]\n", false},
      {"createplaylist",
       [](GoogleMusicProtocol& p) { p.createPlaylist({"a-b", "c"}, "L"); },
       "[[null,1],[0,\"L\",null,[[\"a-b\",7],[\"c\",5]]]]\n", false},
      {"createplaylist", [](GoogleMusicProtocol& p) { p.createPlaylist({}, ""); },
       "[[null,1],[0,\"\",null,[]]]\n", false},
      {"editplaylist", [](GoogleMusicProtocol& p) { p.editPlaylist("N", "p1"); },
       "[[null,1],[\"p1\",false,\"N\",\"\"]]\n", false},
      {"explore/loadexplore", [](GoogleMusicProtocol& p) { p.loadExplore(); },
       "[[null,1],[[1],null,\"\"]]\n", false},
      {"deleteplaylist", [](GoogleMusicProtocol& p) { p.deletePlaylist("p1"); },
       "{\"id\":\"p1\",\"requestCause\":1,\"requestType\":1}\n", true},
      {"loadalltracks",
       [](GoogleMusicProtocol& p) {
         // The pages are ignored, as only the request matters here. An empty token is left out of
         // the body, which is why a first request is just {}.
         p.loadAllTracks([](Json::Value const&) {}, "");
       },
       "{}\n", true},
      {"addtoplaylist",
       [](GoogleMusicProtocol& p) { p.addToPlaylist({"a-b", "c"}, "p1"); },
       "{\"playlistId\":\"p1\",\"songRefs\":[{\"id\":\"a-b\",\"type\":1},"
       "{\"id\":\"c\",\"type\":2}]}\n",
       true},
      {"deletesong",
       [](GoogleMusicProtocol& p) { p.deleteSong({"e1"}, {"s1"}, "all"); },
       "{\"entryIds\":[\"e1\"],\"listId\":\"all\",\"songIds\":[\"s1\"]}\n", true},
      {"changeplaylistorder",
       [](GoogleMusicProtocol& p) {
         // Mind the order: the songs come before the entries here, while deleteSong takes the
         // entries first. The fourth argument becomes beforeEntryId and the fifth afterEntryId.
         p.changePlaylistOrder("p1", {"s1"}, {"e1"}, "b", "a");
       },
       "{\"afterEntryId\":\"a\",\"beforeEntryId\":\"b\",\"movedEntryIds\":[\"e1\"],"
       "\"movedSongIds\":[\"s1\"],\"playlistId\":\"p1\"}\n",
       true},
      {"modifyentries",
       [entries](GoogleMusicProtocol& p) { p.modifyEntries(entries); },
       "{\"entries\":[{\"id\":\"x\",\"rating\":5,\"type\":5},{\"id\":\"a-b\"}]}\n",
       true},
  };
  for (Case const& c : cases) {
    // Some methods have two rows, and the count below expects the one call of the current row.
    service.clear();
    c.send(*protocol);
    auto calls = service.callsTo(c.method);
    ASSERT_EQ(1u, calls.size()) << c.method;
    EXPECT_EQ(c.form ? "json=" + urlEncode(c.body) : c.body, calls[0].body)
        << c.method;
    for (auto const& problem : service.problems()) ADD_FAILURE() << problem;
  }

  // Kept out of the table because its parameter travels in the query and there is no body to
  // compare.
  service.clear();
  EXPECT_TRUE(protocol->loadPlaylist());
  auto calls = service.callsTo("loadplaylist");
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ("u=0&xt=standin-xt-token&all", calls[0].query);
  EXPECT_TRUE(service.problems().empty());
}

TEST_F(GoogleMusicProtocolTest, LoadAllTracksPagesUntilNoToken) {
  std::vector<Standin::ServiceSong> library(5);
  for (std::size_t i = 0; i < library.size(); ++i)
    library[i].id = "lib-" + std::to_string(i);
  // Two songs to a page, so five songs take three requests. The second request below carries the
  // token "2", which came with the first answer.
  service.setLibrary(library, 2);

  std::vector<Json::Value> pages;
  protocol->loadAllTracks([&pages](Json::Value const& page) { pages.push_back(page); },
                          "");
  // Read without waiting: the callbacks have all run by the time loadAllTracks returns.
  ASSERT_EQ(4u, pages.size());  // 2 + 2 + 1, then the null page
  EXPECT_EQ(2u, pages[0].size());
  EXPECT_EQ("lib-4", pages[2][0]["id"].asString());
  EXPECT_TRUE(pages[3].isNull());

  auto calls = service.callsTo("loadalltracks");
  // One request fewer than there are pages, since the null page is added by the client as the end
  // mark and is not an answer of the service.
  ASSERT_EQ(3u, calls.size());
  EXPECT_EQ("json=" + urlEncode("{\"continuationToken\":\"2\"}\n"), calls[1].body);
}

TEST_F(GoogleMusicProtocolTest, LoadAllTracksFailureDeliversOnlyTheNullPage) {
  // The first answer parses but is an array where an object is needed; the second does not parse
  // at all. Both give the same message and still deliver the null page, so a receiver that waits
  // for the end mark is not left waiting.
  for (char const* answer : {"[1,2]", "not json"}) {
    service.setAnswer("loadalltracks", answer);
    std::vector<Json::Value> pages;
    CaptureStdout();
    protocol->loadAllTracks(
        [&pages](Json::Value const& page) { pages.push_back(page); }, "");
    std::string const output = GetCapturedStdout();
    EXPECT_NE(std::string::npos, output.find("error receiving songs\n")) << answer;
    ASSERT_EQ(1u, pages.size()) << answer;
    EXPECT_TRUE(pages[0].isNull());
  }

  // A page without "playlist" delivers an empty array.
  service.setAnswer("loadalltracks", "{\"other\":1}");
  // The answer has no token either, so loading stops after this page: an empty array, then null.
  std::vector<Json::Value> pages;
  protocol->loadAllTracks([&pages](Json::Value const& page) { pages.push_back(page); },
                          "");
  ASSERT_EQ(2u, pages.size());
  // The type is checked because size() is 0 for a null value too; a receiver must use isNull(),
  // not the size, to recognise the end.
  EXPECT_TRUE(pages[0].isArray());
  EXPECT_EQ(0u, pages[0].size());
}

TEST_F(GoogleMusicProtocolTest, FailureMessages) {
  struct Case {
    char const* method;
    std::function<void(GoogleMusicProtocol&)> send;
    char const* message;  // nullptr: nothing is reported
  };
  std::vector<Case> const cases = {
      {"deleteplaylist", [](GoogleMusicProtocol& p) { p.deletePlaylist("p"); },
       "error deleting playlist\n"},
      {"changeplaylistorder",
       [](GoogleMusicProtocol& p) { p.changePlaylistOrder("p", {}, {}, "", ""); },
       "error modifying playlist name\n"},
      {"modifyentries",
       [](GoogleMusicProtocol& p) { p.modifyEntries(Json::Value(Json::arrayValue)); },
       "error updating song!\n"},
      {"deletesong", [](GoogleMusicProtocol& p) { p.deleteSong({}, {}, "all"); },
       nullptr},
      {"editplaylist", [](GoogleMusicProtocol& p) { p.editPlaylist("n", "p"); },
       nullptr},
      {"radio/deletestation", [](GoogleMusicProtocol& p) { p.deleteStation("s"); },
       nullptr},
  };
  Standin::Fault fault;
  fault.failStatus = 503;
  for (Case const& c : cases) {
    // The fault is set for this method's path alone. The rows name different methods, so a fault
    // left from an earlier row does not affect a later one.
    server.setFault("/music/services/" + std::string(c.method), fault);
    CaptureStdout();
    c.send(*protocol);
    std::string const output = GetCapturedStdout();
    if (c.message) {
      EXPECT_NE(std::string::npos, output.find(c.message)) << c.method;
    } else {
      // Only the word "error" is looked for, as the output is not empty: the connection still logs
      // the request.
      EXPECT_EQ(std::string::npos, output.find("error")) << c.method;
    }
  }
}

TEST_F(GoogleMusicProtocolTest, EnvelopeShape) {
  // The parameters go into second place as they are. A bare string is not wrapped in a list, so a
  // method that needs a list there has to build it before the call.
  Json::Value const envelope = GoogleMusicProtocol::jsArrayEnvelope(Json::Value("p"));
  EXPECT_EQ("[[null,1],\"p\"]\n", Json::FastWriter().write(envelope));
}

}  // namespace
}  // namespace Tulk

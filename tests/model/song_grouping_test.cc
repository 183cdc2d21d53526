// Grouping keys, identity, album merging and cover requests.
#include "core/model/song_grouping.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "core/contracts/album_art_stash.h"
#include "core/contracts/image_to_deliver.h"
#include "core/base/global_locale.h"
#include "tests/support/fake_app.h"
#include "tests/support/plain_session.h"

namespace Tulk {
namespace {

// Records what is asked and answers an undelivered promise.
class RecordingStash : public AlbumArtStash {
 public:
  // Joins the arguments with bars, so a test can compare a whole request as one string; an empty
  // title shows up as two bars in a row. The promise returned is never fulfilled here.
  boost::shared_ptr<PromisedImage> art(std::string const& artist, std::string const& album,
                                       std::string const& title, std::string const& url,
                                       long size) override {
    requests.push_back(artist + "|" + album + "|" + title + "|" + url + "|" +
                       std::to_string(size));
    return boost::make_shared<ImageToDeliver>(size);
  }
  boost::shared_ptr<PromisedImage> artForSong(boost::shared_ptr<ISong> const& song,
                                              long size) override {
    // A null song is logged as "-" and is not dereferenced.
    requests.push_back("song " + (song ? song->id() : std::string("-")) + "|" +
                       std::to_string(size));
    return boost::make_shared<ImageToDeliver>(size);
  }
  std::vector<std::string> requests;
};

// The subtitle also serves as the artist of the single album info, and the album name ends the art
// address, so each request can be traced back to its album. By default there is no session.
SongGrouping grouping(std::string const& title, std::string const& subtitle,
                      boost::weak_ptr<ISession> session = boost::weak_ptr<ISession>(),
                      std::string const& album = "Album") {
  return SongGrouping(session, title, subtitle, "album", title, false,
                      AlbumInfo(subtitle, album, "http://art/" + album));
}

class SongGroupingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Base::initGlobalLocale(); }
};

TEST_F(SongGroupingTest, KeysAreNormalisedTitleAndSubtitle) {
  // The id is the normalised title, a hyphen and the normalised subtitle; orderId swaps the two.
  // An empty part becomes "zzzzzzz", which sorts behind ordinary names. The article match minds
  // case: "The Beatles" loses its article, while "THE BEATLES" is only lowered to "the beatles".
  struct Case {
    char const* title;
    char const* subtitle;
    char const* id;
    char const* orderId;
  } const cases[] = {
      {"The Wall", "Pink Floyd", "wall-pink floyd", "pink floyd-wall"},
      {"Madonna", "", "madonna-zzzzzzz", "zzzzzzz-madonna"},
      {"Abbey Road", "", "abbey road-zzzzzzz", "zzzzzzz-abbey road"},
      {"", "", "zzzzzzz-zzzzzzz", "zzzzzzz-zzzzzzz"},
      {"The Beatles", "", "beatles-zzzzzzz", "zzzzzzz-beatles"},
      {"THE BEATLES", "", "the beatles-zzzzzzz", "zzzzzzz-the beatles"},
  };
  for (Case const& c : cases) {
    SongGrouping const g = grouping(c.title, c.subtitle);
    EXPECT_EQ(c.id, g.id()) << c.title;
    EXPECT_EQ(c.orderId, g.orderId()) << c.title;
    EXPECT_TRUE(g.isValid());
  }
}

TEST_F(SongGroupingTest, LongKeysAreCutTo254Bytes) {
  SongGrouping const g = grouping(std::string(300, 'x'), "Band");
  // The cut falls on the joined key, so 300 bytes of title leave no room for the hyphen or the
  // subtitle.
  EXPECT_EQ(std::string(254, 'x'), g.id());
  // "band-" takes 5 bytes, which leaves 249 of the 254 for the title.
  EXPECT_EQ("band-" + std::string(249, 'x'), g.orderId());
}

TEST_F(SongGroupingTest, IdentityIsTheIdAlone) {
  // Both sides come to "album-x" once the article and the case are gone.
  EXPECT_EQ(grouping("An Album", "X"), grouping("album", "X"));
  EXPECT_NE(grouping("Album", "X"), grouping("Album", "Y"));
  // Two default groupings are equal even though neither is valid, so equality says nothing about
  // validity.
  EXPECT_EQ(SongGrouping(), SongGrouping());
  EXPECT_FALSE(SongGrouping().isValid());
  EXPECT_TRUE(SongGrouping().images(100).empty());

  SongGrouping hits = grouping("Hits", "A");
  // A new subtitle rebuilds both keys, and with the id the identity of the grouping changes too.
  hits.setSubtitle("Various Artists");
  EXPECT_EQ("hits-various artists", hits.id());
  EXPECT_EQ("various artists-hits", hits.orderId());
}

TEST_F(SongGroupingTest, MergingKeepsOneInfoPerAlbumInOrderAndTracksTheSession) {
  boost::shared_ptr<PlainSession> const one = boost::make_shared<PlainSession>();
  boost::shared_ptr<PlainSession> const two = boost::make_shared<PlainSession>();
  SongGrouping g = grouping("Band", "Zed", one, "Second");
  // The artist and album differ from the first info only in case, so the merge takes them for the
  // same album and adds nothing.
  g.addAlbumInfos(grouping("Band", "zed", one, "second"));
  ASSERT_EQ(1u, g.albumInfos().size());
  g.addAlbumInfos(grouping("Band", "Abba", one, "First"));
  ASSERT_EQ(2u, g.albumInfos().size());
  // Abba was merged after Zed but stands before it: the infos are kept in order, not as they
  // arrived.
  EXPECT_EQ("Abba", g.albumInfos()[0].artist());
  EXPECT_EQ(one, g.originatingSession());

  g.addAlbumInfos(grouping("Band", "Abba", two, "Third"));
  // Once infos from a second session are merged in, the grouping belongs to no single session and
  // the answer is null. The album itself is still added.
  EXPECT_FALSE(g.originatingSession());
  EXPECT_EQ(3u, g.albumInfos().size());
}

TEST_F(SongGroupingTest, ImagesAskTheStashForEachAlbum) {
  boost::shared_ptr<FakeApp> const app = FakeApp::install();
  boost::shared_ptr<RecordingStash> const stash = boost::make_shared<RecordingStash>();
  // The grouping is handed no stash, so it has to reach this one through the installed app.
  app->setAlbumArtStash(stash);
  SongGrouping g = grouping("Band", "Abba", boost::weak_ptr<ISession>(), "First");
  g.addAlbumInfos(grouping("Band", "Abba", boost::weak_ptr<ISession>(), "Second"));
  // Makes one request per album info, in the order of the infos, with the size passed through.
  // Neither grouping has a session, and the requests go out all the same.
  EXPECT_EQ(2u, g.images(64).size());
  EXPECT_EQ((std::vector<std::string>{"Abba|First||http://art/First|64",
                                      "Abba|Second||http://art/Second|64"}),
            stash->requests);
}

}  // namespace
}  // namespace Tulk

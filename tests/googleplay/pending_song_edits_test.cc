// Song edits that wait for the service: kept in the account's store across
// a reopen, later values of a field replacing earlier ones, and leaving
// only the fields the service took with the values it took.

#include "core/googleplay/pending_song_edits.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>

#include "core/store/managed_object_model.h"

namespace Tulk {
namespace {

class PendingSongEditsTest : public ::testing::Test {
 protected:
  PendingSongEditsTest()
      : folder(boost::filesystem::temp_directory_path() /
               boost::filesystem::unique_path("tulk-edits-%%%%-%%%%")),
        owner(boost::make_shared<int>(0)) {
    boost::filesystem::create_directories(folder);
  }
  ~PendingSongEditsTest() override {
    boost::system::error_code ignored;
    boost::filesystem::remove_all(folder, ignored);
  }

  boost::shared_ptr<Base::Document> open() {
    boost::shared_ptr<Base::Document> document =
        Base::Document::create(Base::ManagedObjectModel({PendingSongEdits::entity()}));
    document->open((folder / "store.db").string());
    EXPECT_TRUE(document->isOpen());
    return document;
  }

  boost::filesystem::path folder;
  boost::shared_ptr<int> owner;
};

TEST_F(PendingSongEditsTest, EditsOutliveAReopenUntilTheServiceTakesThem) {
  {
    PendingSongEdits edits;
    // Made before the store opened: written when it does.
    edits.add(SongEdit{"song-2", {{"title", "Early"}}, {}});
    boost::shared_ptr<Base::Document> const document = open();
    edits.attach(document, owner);
    edits.add(SongEdit{"song-1", {}, {{"rating", 1}}});
    edits.add(SongEdit{"song-1", {{"title", "T"}}, {{"rating", 5}}});
    document->flush();
    document->close();
  }
  PendingSongEdits edits;
  boost::shared_ptr<Base::Document> const document = open();
  edits.attach(document, owner);
  std::vector<SongEdit> const expected = {SongEdit{"song-1", {{"title", "T"}}, {{"rating", 5}}},
                                          SongEdit{"song-2", {{"title", "Early"}}, {}}};
  EXPECT_EQ(expected, edits.all());

  // Taken while the rating changed again: the newer rating waits on.
  std::vector<SongEdit> const sent = edits.all();
  edits.add(SongEdit{"song-1", {}, {{"rating", 1}}});
  edits.taken(sent);
  std::vector<SongEdit> const left = {SongEdit{"song-1", {}, {{"rating", 1}}}};
  EXPECT_EQ(left, edits.all());
  edits.taken(edits.all());
  EXPECT_TRUE(edits.empty());
  document->flush();
  EXPECT_TRUE(document->fetch(PendingSongEdits::entity(), Base::DbPredicate(),
                              boost::weak_ptr<void const>())
                  .empty());
}

}  // namespace
}  // namespace Tulk

// The account's journal of edits: kept in order in the store across a
// reopen, one sender at a time, an entry answered while no store is
// attached leaves the store at the next attach, and the waiting song
// fields of the earlier per-song records become entries.
#include "core/model/edit_journal.h"

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "core/base/global_locale.h"
#include "core/model/playlist_edit_replay.h"
#include "core/store/document.h"
#include "tests/support/fake_song.h"

namespace Tulk {
namespace {

class EditJournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Base::initGlobalLocale();
    EditJournal::forgetAllForTests();
    std::string pattern = (std::filesystem::temp_directory_path() / "tulk-journal-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(&pattern[0]));
    _folder = pattern;
  }
  void TearDown() override {
    EditJournal::forgetAllForTests();
    std::filesystem::remove_all(_folder);
  }

  boost::shared_ptr<Base::Document> open() {
    boost::shared_ptr<Base::Document> document = Base::Document::create(Base::ManagedObjectModel(
        {EditJournal::entity(), EditJournal::legacySongEditEntity()}));
    // The database of a document closed just before may still be closing.
    for (int attempt = 0; attempt < 2000 && !document->isOpen(); ++attempt) {
      document->open(_folder + "/account.db");
      if (!document->isOpen()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return document;
  }

  static std::vector<std::string> whats(std::vector<JournalEntry> const& entries) {
    std::vector<std::string> result;
    for (JournalEntry const& entry : entries) result.push_back(entry.what);
    return result;
  }

  std::string _folder;
};

TEST_F(EditJournalTest, EntriesOutliveAReopenInTheirOrderAndLeaveOnceSettled) {
  std::vector<std::string> made;
  {
    boost::shared_ptr<Base::Document> const document = open();
    ASSERT_TRUE(document->isOpen());
    boost::shared_ptr<EditJournal> const journal = EditJournal::forStore(_folder + "/account.db", "a@example");
    journal->attach(document);
    EXPECT_TRUE(journal->isKept());
    std::uint64_t const first =
        journal->append(JournalEntry::songFields({"song-1"}, {{"title", "T"}}, {}));
    journal->append(JournalEntry::playlistRename("pl-1", "B", "A"));
    journal->append(JournalEntry::playlistDelete("pl-2", "Old"));
    journal->settle(first, true, nullptr);
    made = whats(journal->entries());
    document->close();
    journal->detach(document);
  }
  ASSERT_EQ(2u, made.size());
  EditJournal::forgetAllForTests();  // a new process
  boost::shared_ptr<Base::Document> const document = open();
  boost::shared_ptr<EditJournal> const journal = EditJournal::forStore(_folder + "/account.db", "a@example");
  journal->attach(document);
  EXPECT_EQ(made, whats(journal->entries()));
  std::vector<JournalEntry> const read = journal->entries();
  EXPECT_EQ(JournalEntry::PlaylistRename, read[0].kind);
  EXPECT_EQ("B", read[0].text("name"));
  EXPECT_LT(read[0].sequence, read[1].sequence);
  EXPECT_FALSE(read[0].madeThisRun);
  // A new entry follows the stored ones.
  EXPECT_GT(journal->append(JournalEntry::playlistDelete("pl-3", "X")), read[1].sequence);
  document->close();
}

// Settled before the store's sweep wrote it, with the store flushed as
// the program's quit does, then dropped without a close.
TEST_F(EditJournalTest, AnEntrySettledAtOnceNeverComesBack) {
  {
    boost::shared_ptr<Base::Document> const document = open();
    boost::shared_ptr<EditJournal> const journal = EditJournal::forStore(_folder + "/account.db", "a@example");
    journal->attach(document);
    journal->settle(journal->append(JournalEntry::playlistDelete("pl-1", "One")), true, nullptr);
    std::uint64_t const kept = journal->append(JournalEntry::playlistDelete("pl-2", "Two"));
    Base::Document::flushAllDocuments();
    journal->settle(kept, true, nullptr);
    Base::Document::flushAllDocuments();
  }
  EditJournal::forgetAllForTests();
  boost::shared_ptr<Base::Document> const document = open();
  boost::shared_ptr<EditJournal> const journal = EditJournal::forStore(_folder + "/account.db", "a@example");
  journal->attach(document);
  EXPECT_TRUE(journal->empty()) << journal->entries()[0].what;
  document->close();
}

TEST_F(EditJournalTest, AnEntrySettledWhileNoStoreIsAttachedLeavesItAtTheNextAttach) {
  boost::shared_ptr<EditJournal> const journal = EditJournal::forStore(_folder + "/account.db", "a@example");
  std::uint64_t sequence = 0;
  {
    boost::shared_ptr<Base::Document> const document = open();
    journal->attach(document);
    sequence = journal->append(JournalEntry::playlistRename("pl-1", "B", "A"));
    journal->append(JournalEntry::playlistRename("pl-1", "C", "B"));
    document->close();
    journal->detach(document);
  }
  EXPECT_FALSE(journal->isKept());
  // The request of a session signed out meanwhile is answered late.
  journal->settle(sequence, true, nullptr);
  {
    boost::shared_ptr<Base::Document> const document = open();
    journal->attach(document);
    EXPECT_EQ(1u, journal->size());
    document->close();
    journal->detach(document);
  }
  EditJournal::forgetAllForTests();
  boost::shared_ptr<Base::Document> const document = open();
  boost::shared_ptr<EditJournal> const reread = EditJournal::forStore(_folder + "/account.db", "a@example");
  reread->attach(document);
  ASSERT_EQ(1u, reread->size());
  EXPECT_EQ("C", reread->entries()[0].text("name"));
  document->close();
}

TEST_F(EditJournalTest, OlderWaitingSongFieldsBecomeEntriesAndUnreadableRecordsGo) {
  {
    boost::shared_ptr<Base::Document> const document = open();
    Base::AttributeValues legacy;
    legacy.emplace("id", Base::AttributeValue("song-4"));
    document->insert(EditJournal::legacySongEditEntity(), legacy, boost::weak_ptr<void const>())
        ->setValueForKey("fields", Base::AttributeValue(
                                       "{\"strings\":{\"title\":\"T\"},\"numbers\":{\"rating\":5}}"));
    Base::AttributeValues broken;
    broken.emplace("id", Base::AttributeValue("00000000000000000007"));
    document->insert(EditJournal::entity(), broken, boost::weak_ptr<void const>())
        ->setValueForKey("entry", Base::AttributeValue("{\"kind\":\"noSuchKind\",\"args\":{}}"));
    document->flush();
    document->close();
  }
  boost::shared_ptr<Base::Document> const document = open();
  boost::shared_ptr<EditJournal> const journal = EditJournal::forStore(_folder + "/account.db", "a@example");
  journal->attach(document);
  ASSERT_EQ(1u, journal->size());
  JournalEntry const entry = journal->entries()[0];
  EXPECT_EQ(JournalEntry::SongFields, entry.kind);
  EXPECT_EQ((std::vector<std::string>{"song-4"}), entry.texts("songIds"));
  EXPECT_EQ("T", entry.strings().at("title"));
  EXPECT_EQ(5u, entry.numbers().at("rating"));
  document->flush();
  EXPECT_TRUE(document
                  ->fetch(EditJournal::legacySongEditEntity(), Base::DbPredicate(),
                          boost::weak_ptr<void const>())
                  .empty());
  EXPECT_EQ(1u, document->fetch(EditJournal::entity(), Base::DbPredicate(),
                                boost::weak_ptr<void const>())
                    .size());
  document->close();
}

TEST_F(EditJournalTest, OneSenderAtATimeAndOthersHearOfWhatItSettled) {
  boost::shared_ptr<EditJournal> const journal = EditJournal::forStore(_folder + "/account.db", "a@example");
  int const oldSession = 0, newSession = 0;
  std::vector<std::string> heard;
  journal->setSettledListener(&newSession, [&heard](JournalEntry const& entry, bool taken) {
    heard.push_back(entry.what + (taken ? " taken" : " refused"));
  });
  journal->append(JournalEntry::playlistDelete("pl-1", "One"));
  journal->append(JournalEntry::playlistDelete("pl-2", "Two"));
  boost::optional<JournalEntry> const front = journal->beginSend(&oldSession);
  ASSERT_TRUE(front);
  EXPECT_FALSE(journal->beginSend(&newSession));
  journal->settle(front->sequence, true, &oldSession);
  journal->endSend(&oldSession);
  boost::optional<JournalEntry> const next = journal->beginSend(&newSession);
  ASSERT_TRUE(next);
  EXPECT_EQ("deleting playlist \"Two\"", next->what);
  journal->settle(next->sequence, false, &newSession);
  journal->endSend(&newSession);
  EXPECT_EQ((std::vector<std::string>{"deleting playlist \"One\" taken"}), heard);
  EXPECT_TRUE(journal->empty());
  EXPECT_FALSE(journal->beginSend(&newSession));
}

// A refusal answered to a session signed out meanwhile: a listening
// session of the account names it; with none, it waits for the next one,
// once.
TEST_F(EditJournalTest, ARefusalNoSessionHeardWaitsToBeNamedOnce) {
  boost::shared_ptr<EditJournal> const journal =
      EditJournal::forStore(_folder + "/account.db", "a@example");
  int const signedOut = 0, listening = 0;
  std::vector<std::string> heard;
  for (char const* name : {"One", "Two", "Three"})
    journal->append(JournalEntry::playlistDelete(std::string("pl-") + name, name));
  auto settleFront = [&](bool taken) {
    boost::optional<JournalEntry> const front = journal->beginSend(&signedOut);
    ASSERT_TRUE(front);
    journal->settle(front->sequence, taken, &signedOut, front->what);
    journal->endSend(&signedOut);
  };
  settleFront(true);   // taken: nothing to name
  settleFront(false);  // refused, nobody listening
  journal->setSettledListener(&listening, [&heard](JournalEntry const& entry, bool taken) {
    heard.push_back(entry.what + (taken ? " taken" : " refused"));
  });
  settleFront(false);  // refused, heard by the listener
  EXPECT_EQ((std::vector<std::string>{"deleting playlist \"Three\" refused"}), heard);
  EXPECT_EQ((std::vector<std::string>{"deleting playlist \"Two\""}), journal->takeUntoldRefusals());
  EXPECT_TRUE(journal->takeUntoldRefusals().empty());
}

TEST_F(EditJournalTest, EditsMadeBeforeAStoreOpenedJoinTheAccountsJournalAfterItsOwn) {
  boost::shared_ptr<EditJournal> const early = EditJournal::unattached();
  early->append(JournalEntry::songFields({"song-9"}, {}, {{"rating", 1}}));
  boost::shared_ptr<Base::Document> const document = open();
  boost::shared_ptr<EditJournal> const journal = EditJournal::forStore(_folder + "/account.db", "a@example");
  journal->attach(document);
  journal->append(JournalEntry::playlistDelete("pl-1", "One"));
  journal->adopt(*early);
  EXPECT_TRUE(early->empty());
  EXPECT_EQ((std::vector<std::string>{"deleting playlist \"One\"", "changing rating of 1 song"}),
            whats(journal->entries()));
  EXPECT_NE(EditJournal::forStore(_folder + "/other.db", "b@example"), journal);
  EXPECT_TRUE(EditJournal::forStore(_folder + "/other.db", "b@example")->empty());
  document->close();
}

// Each waiting list edit applied as the service applies it.
TEST(PlaylistEditReplayTest, RemovalsAndMovesFollowTheServicesRules) {
  auto list = [](std::vector<std::string> const& ids) {
    std::vector<SongEntry> entries;
    for (std::string const& id : ids) entries.push_back(SongEntry(FakeSong::create("s" + id), id));
    return entries;
  };
  auto ids = [](std::vector<SongEntry> const& entries) {
    std::string text;
    for (SongEntry const& entry : entries) text += entry.entryId();
    return text;
  };
  std::vector<SongEntry> const base = list({"1", "2", "3", "4"});
  auto at = [&base](char const* id) {
    for (SongEntry const& entry : base)
      if (entry.entryId() == id) return entry;
    return SongEntry(FakeSong::create("gone"), id);
  };
  struct Case {
    char const* name;
    JournalEntry edit;
    char const* shown;
  };
  Case const cases[] = {
      {"remove two", JournalEntry::playlistRemove("p", "P", {at("2"), at("4")}), "13"},
      {"remove one no longer there", JournalEntry::playlistRemove("p", "P", {at("9")}), "1234"},
      {"move after", JournalEntry::playlistMove("p", "P", {at("1")}, at("3"), SongEntry()), "2314"},
      {"move before", JournalEntry::playlistMove("p", "P", {at("4")}, SongEntry(), at("2")), "1423"},
      {"move without anchors", JournalEntry::playlistMove("p", "P", {at("2")}, SongEntry(), SongEntry()),
       "1342"},
      {"move after an entry no longer there",
       JournalEntry::playlistMove("p", "P", {at("1")}, at("9"), at("3")), "2341"},
      {"move of two keeps their order",
       JournalEntry::playlistMove("p", "P", {at("4"), at("2")}, SongEntry(), at("1")), "2413"},
      {"an addition waits for its entries", JournalEntry::playlistAdd("p", "P", {FakeSong::create("s5")}),
       "1234"},
  };
  for (Case const& c : cases) EXPECT_EQ(c.shown, ids(replayListEdits(base, {c.edit}))) << c.name;
}

}  // namespace
}  // namespace Tulk

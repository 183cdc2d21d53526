// The account's journal of edits: kept in order in the store across a
// reopen, one sender at a time, an entry answered while no store is
// attached leaves the store at the next attach, and the waiting song
// fields of the earlier per-song records become entries.
#include "core/model/edit_journal.h"

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "core/base/global_locale.h"
#include "core/model/playlist_edit_replay.h"
#include "core/store/document.h"
#include "tests/support/fake_song.h"
#include "tests/support/limited_space_env.h"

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

  boost::shared_ptr<Base::Document> open(std::string const& name = "account.db") {
    boost::shared_ptr<Base::Document> document = Base::Document::create(Base::ManagedObjectModel(
        {EditJournal::entity(), EditJournal::legacySongEditEntity()}));
    // The database of a document closed just before may still be closing.
    for (int attempt = 0; attempt < 2000 && !document->isOpen(); ++attempt) {
      document->open(_folder + "/" + name);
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

// The store dropped without a flush or a close, as a killed process leaves
// it, at once after each step: an entry appended is there, one settled is
// gone, without waiting for the store's sweep.
TEST_F(EditJournalTest, AnEntryIsStoredWhenAppendedAndLeavesTheStoreWhenSettled) {
  std::string const path = _folder + "/account.db";
  auto const storedWhats = [&] {
    EditJournal::forgetAllForTests();  // a new process
    boost::shared_ptr<Base::Document> const document = open();
    boost::shared_ptr<EditJournal> const journal = EditJournal::forStore(path, "a@example");
    journal->attach(document);
    std::vector<std::string> const stored = whats(journal->entries());
    document->close();
    return stored;
  };
  std::uint64_t first = 0;
  {
    boost::shared_ptr<Base::Document> const document = open();
    boost::shared_ptr<EditJournal> const journal = EditJournal::forStore(path, "a@example");
    journal->attach(document);
    first = journal->append(JournalEntry::playlistRename("pl-1", "B", "A"));
    journal->append(JournalEntry::playlistDelete("pl-2", "Old"));
  }
  std::vector<std::string> const appended = storedWhats();
  ASSERT_EQ(2u, appended.size());
  {
    boost::shared_ptr<Base::Document> const document = open();
    boost::shared_ptr<EditJournal> const journal = EditJournal::forStore(path, "a@example");
    journal->attach(document);
    journal->settle(first, true, nullptr);
  }
  EXPECT_EQ(std::vector<std::string>{appended[1]}, storedWhats());
}

// Edits made while the store reads (the library at a start holds its
// queue): append and rewrite wait for no read, and each is in the store
// when it returns. (A settle writes the store's waiting changes first,
// and so waits for the read; it is the sender's, never the window's.)
TEST_F(EditJournalTest, EntriesAreStoredAtOnceWhileTheStoreIsBusyReading) {
  std::string const path = _folder + "/account.db";
  std::uint64_t kept = 0;
  {
    boost::shared_ptr<Base::Document> const document = open();
    boost::shared_ptr<EditJournal> const journal = EditJournal::forStore(path, "a@example");
    journal->attach(document);
    kept = journal->append(JournalEntry::playlistRename("pl-1", "B", "A"));
    std::promise<void> reading, released;
    std::shared_future<void> const release = released.get_future().share();
    std::thread reader([&] {
      bool first = true;
      document->fetch(EditJournal::entity(), Base::DbPredicate(), boost::weak_ptr<void const>(), 1,
                      [&](Base::Document::Objects const&) {
                        if (!first) return;
                        first = false;
                        reading.set_value();
                        release.wait();
                      });
      if (first) reading.set_value();
    });
    reading.get_future().wait();
    std::future<std::uint64_t> edits = std::async(std::launch::async, [&] {
      std::uint64_t const answered = journal->append(JournalEntry::playlistDelete("pl-2", "Old"));
      journal->append(JournalEntry::playlistRename("pl-3", "D", "C"));
      Json::Value args = journal->entries().front().args;
      args["name"] = "E";
      journal->rewrite(kept, args);
      return answered;
    });
    bool const returned = edits.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    released.set_value();
    reader.join();
    std::uint64_t const answered = edits.get();
    ASSERT_TRUE(returned) << "the edits waited for the store's read";
    journal->settle(answered, true, nullptr);
    // Dropped without a flush or a close, as a killed process leaves it.
  }
  EditJournal::forgetAllForTests();  // a new process
  boost::shared_ptr<Base::Document> const document = open();
  boost::shared_ptr<EditJournal> const journal = EditJournal::forStore(path, "a@example");
  journal->attach(document);
  std::vector<JournalEntry> const read = journal->entries();
  ASSERT_EQ(2u, read.size());
  EXPECT_EQ(kept, read[0].sequence);
  EXPECT_EQ("E", read[0].text("name"));
  EXPECT_EQ("pl-3", read[1].playlistId());
  document->close();
}

// What the edit changed in the store's records (a playlist's new name)
// waits for the store's sweep; the entry leaves at once when settled. The
// store dropped right after the settle, as a killed process leaves it,
// holds the change: a start shows the stored records with the waiting
// entries on them, and would show neither.
TEST_F(EditJournalTest, ASettledEntryLeavesTheStoreOnlyAfterTheChangesBeforeIt) {
  std::string const path = _folder + "/account.db";
  Base::AttributeDescription id("id", Base::AttributeDescription::StringType);
  id.setKey(true);
  Base::EntityDescription const playlist(
      "Playlist", {id, Base::AttributeDescription("name", Base::AttributeDescription::StringType)},
      {});
  Base::ManagedObjectModel const model(
      {EditJournal::entity(), EditJournal::legacySongEditEntity(), playlist});
  auto const openStore = [&] {
    boost::shared_ptr<Base::Document> const document = Base::Document::create(model);
    for (int attempt = 0; attempt < 2000 && !document->isOpen(); ++attempt) {
      document->open(path);
      if (!document->isOpen()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return document;
  };
  boost::shared_ptr<void const> const owner = boost::make_shared<int>(0);
  Base::AttributeValues values;
  values.insert(std::make_pair("id", Base::AttributeValue("pl-1")));
  {
    boost::shared_ptr<Base::Document> const document = openStore();
    ASSERT_TRUE(document->isOpen());
    boost::shared_ptr<Base::ManagedObject> const record = document->insert(playlist, values, owner);
    record->setValueForKey("name", Base::AttributeValue("A"));
    document->flush();
    boost::shared_ptr<EditJournal> const journal = EditJournal::forStore(path, "a@example");
    journal->attach(document);
    std::uint64_t const rename = journal->append(JournalEntry::playlistRename("pl-1", "B", "A"));
    record->setValueForKey("name", Base::AttributeValue("B"));
    journal->settle(rename, true, nullptr);
  }
  EditJournal::forgetAllForTests();  // a new process
  boost::shared_ptr<Base::Document> const document = openStore();
  boost::shared_ptr<EditJournal> const journal = EditJournal::forStore(path, "a@example");
  journal->attach(document);
  EXPECT_TRUE(journal->empty());
  Base::Document::Objects const stored = document->fetch(playlist, Base::DbPredicate(), owner);
  ASSERT_EQ(1u, stored.size());
  EXPECT_EQ("B", stored[0]->valueForKey("name").toString());
  document->close();
}

// An entry taken leaves the journal at once, but its record stays,
// answered with the ids given, until the settler has written the answer's
// changes: a process ended in between finds it answered (never to be sent
// again) and the entries after it naming the ids given; after
// removeAnsweredRecord, nothing.
TEST_F(EditJournalTest, ATakenEntryStaysStoredAsAnsweredUntilItsChangesAreWritten) {
  std::string const path = _folder + "/account.db";
  boost::shared_ptr<FakeSong> const song = FakeSong::create("s1");
  JournalEntry const add = JournalEntry::playlistAdd("pl-1", "Mix", {song});
  SongEntry const added(song, add.texts("entryIds").at(0));
  auto const readAgain = [&] {
    EditJournal::forgetAllForTests();  // a new process
    boost::shared_ptr<Base::Document> const document = open();
    boost::shared_ptr<EditJournal> const journal = EditJournal::forStore(path, "a@example");
    journal->attach(document);
    std::vector<JournalEntry> const read = journal->entries();
    document->close();
    journal->detach(document);
    return read;
  };
  std::uint64_t taken = 0;
  {
    boost::shared_ptr<Base::Document> const document = open();
    boost::shared_ptr<EditJournal> const journal = EditJournal::forStore(path, "a@example");
    journal->attach(document);
    taken = journal->append(add);
    journal->append(JournalEntry::playlistRemove("pl-1", "Mix", {added}));
    journal->settleTaken(taken, {{added.entryId(), "e7"}}, nullptr);
    EXPECT_EQ(1u, journal->size());
    document->close();
    journal->detach(document);
  }
  std::vector<JournalEntry> read = readAgain();
  ASSERT_EQ(2u, read.size());
  EXPECT_TRUE(read[0].answered());
  EXPECT_EQ((std::map<std::string, std::string>{{added.entryId(), "e7"}}), read[0].givenIds());
  EXPECT_EQ(std::vector<std::string>{"e7"}, read[1].texts("entryIds"));
  {
    boost::shared_ptr<Base::Document> const document = open();
    boost::shared_ptr<EditJournal> const journal = EditJournal::forStore(path, "a@example");
    journal->attach(document);
    journal->settleTaken(read[0].sequence, read[0].givenIds(), nullptr);
    journal->removeAnsweredRecord(read[0].sequence);
    document->close();
    journal->detach(document);
  }
  read = readAgain();
  ASSERT_EQ(1u, read.size());
  EXPECT_EQ(JournalEntry::PlaylistRemove, read[0].kind);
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

// A rewrite that must be kept is made only where the entry is kept: on a
// full disk the entry stays as the database holds it, in memory and, once
// the store takes writes again, in the database too (the next start reads
// it as it was); with room the database holds the new form at once;
// without a store it is made in memory.
TEST_F(EditJournalTest, ARewriteThatMustBeKeptIsMadeOnlyWhereTheEntryIsKept) {
  LimitedSpaceEnv disk;
  std::string const path = _folder + "/account.db";
  auto const storedMarks = [&] {
    EditJournal::forgetAllForTests();  // a new process
    boost::shared_ptr<Base::Document> const document = open();
    boost::shared_ptr<EditJournal> const journal = EditJournal::forStore(path, "a@example");
    journal->attach(document);
    std::vector<std::string> marks;
    for (JournalEntry const& entry : journal->entries()) marks.push_back(entry.text("mark"));
    document->close();
    return marks;
  };
  auto const marked = [](JournalEntry const& entry, std::string const& mark) {
    Json::Value args = entry.args;
    args["mark"] = mark;
    return args;
  };
  {
    boost::shared_ptr<Base::Document> const document = open();
    boost::shared_ptr<EditJournal> const journal = EditJournal::forStore(path, "a@example");
    journal->attach(document);
    std::uint64_t const sequence = journal->append(JournalEntry::playlistDelete("pl-1", "One"));
    disk.leaveRoom(0);
    EXPECT_FALSE(journal->rewriteKept(sequence, marked(journal->entries()[0], "full")));
    EXPECT_EQ("", journal->entries()[0].text("mark"));
    disk.giveRoomBack();
    for (int look = 0; look < 1000 && document->writesRefused(); ++look)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(document->writesRefused());
    document->flush();
  }
  EXPECT_EQ(std::vector<std::string>{""}, storedMarks());
  {
    boost::shared_ptr<Base::Document> const document = open();
    boost::shared_ptr<EditJournal> const journal = EditJournal::forStore(path, "a@example");
    journal->attach(document);
    JournalEntry const entry = journal->entries().at(0);
    EXPECT_TRUE(journal->rewriteKept(entry.sequence, marked(entry, "room")));
    EXPECT_EQ("room", journal->entries()[0].text("mark"));
    EXPECT_FALSE(journal->rewriteKept(entry.sequence + 1, marked(entry, "gone")));
  }
  // Dropped without a flush or a close, as a killed process leaves it.
  EXPECT_EQ(std::vector<std::string>{"room"}, storedMarks());
  boost::shared_ptr<EditJournal> const alone = EditJournal::unattached();
  std::uint64_t const sequence = alone->append(JournalEntry::playlistDelete("pl-2", "Two"));
  EXPECT_TRUE(alone->rewriteKept(sequence, marked(alone->entries()[0], "memory")));
  EXPECT_EQ("memory", alone->entries()[0].text("mark"));
}

// An answer settled by a session signed out meanwhile: a listening
// session of the account hears of it; settled before one listens, by no
// one.
TEST_F(EditJournalTest, AnAnswerSettledByAnotherSessionIsHeardByTheListeningOne) {
  boost::shared_ptr<EditJournal> const journal =
      EditJournal::forStore(_folder + "/account.db", "a@example");
  int const signedOut = 0, listening = 0;
  std::vector<std::string> heard;
  for (char const* name : {"One", "Two", "Three"})
    journal->append(JournalEntry::playlistDelete(std::string("pl-") + name, name));
  auto settleFront = [&](bool taken) {
    boost::optional<JournalEntry> const front = journal->beginSend(&signedOut);
    ASSERT_TRUE(front);
    journal->settle(front->sequence, taken, &signedOut);
    journal->endSend(&signedOut);
  };
  settleFront(true);   // taken: nothing to name
  settleFront(false);  // refused, nobody listening
  journal->setSettledListener(&listening, [&heard](JournalEntry const& entry, bool taken) {
    heard.push_back(entry.what + (taken ? " taken" : " refused"));
  });
  settleFront(false);  // refused, heard by the listener
  EXPECT_EQ((std::vector<std::string>{"deleting playlist \"Three\" refused"}), heard);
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
  // The account's address typed in another letter case: the same journal.
  EXPECT_EQ(EditJournal::forStore(_folder + "/Account.DB", "A@Example"), journal);
  document->close();
}

// Another store of the account (a folder named in another letter case by
// an earlier version) gives its waiting entries, older per-song records
// after them, to the journal after the journal's own, and keeps none; on a
// full disk it gives none and keeps them all for a later attach; killed
// before the other store lost them, the next process does not take them
// twice.
TEST_F(EditJournalTest, AnotherStoreOfTheAccountGivesItsEntriesOnce) {
  typedef std::vector<std::pair<std::string, std::string>> Records;
  Base::EntityDescription const legacyEntity = EditJournal::legacySongEditEntity();
  auto const write = [](Base::Document& store, Base::EntityDescription const& entity,
                        char const* attribute, Records const& records) {
    for (auto const& record : records) {
      Base::AttributeValues key;
      key.emplace("id", Base::AttributeValue(record.first));
      store.insert(entity, key, boost::weak_ptr<void const>())
          ->setValueForKey(attribute, Base::AttributeValue(record.second));
    }
    store.flush();
  };
  auto const read = [](Base::Document& store, Base::EntityDescription const& entity,
                       char const* attribute) {
    Records records;
    for (auto const& record : store.fetch(entity, Base::DbPredicate(), boost::weak_ptr<void const>()))
      records.emplace_back(record->valueForKey("id").toString(),
                           record->valueForKey(attribute).toString());
    return records;
  };
  auto const storedIn = [&](Base::Document& store) {
    return read(store, EditJournal::entity(), "entry").size() +
           read(store, legacyEntity, "fields").size();
  };
  LimitedSpaceEnv env;
  Records entries, legacy{{"song-4", "{\"numbers\":{\"rating\":5}}"}};
  {
    boost::shared_ptr<Base::Document> const other = open("Account.db");
    boost::shared_ptr<EditJournal> const earlier = EditJournal::unattached();
    earlier->attach(other);
    earlier->append(JournalEntry::playlistDelete("pl-2", "Two"));
    earlier->append(JournalEntry::playlistRename("pl-3", "Three", "3"));
    write(*other, legacyEntity, "fields", legacy);
    entries = read(*other, EditJournal::entity(), "entry");
    other->close();
  }
  std::vector<std::string> const all{"deleting playlist \"One\"", "deleting playlist \"Two\"",
                                     "renaming playlist \"3\" to \"Three\"",
                                     "changing rating of 1 song"};
  {
    boost::shared_ptr<Base::Document> const document = open();
    boost::shared_ptr<EditJournal> const journal =
        EditJournal::forStore(_folder + "/account.db", "a@example");
    journal->attach(document);
    journal->append(JournalEntry::playlistDelete("pl-1", "One"));
    boost::shared_ptr<Base::Document> const other = open("Account.db");

    env.leaveRoom(0);
    journal->adoptStore(*other, "Account.db");
    EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + 1), whats(journal->entries()));
    env.giveRoomBack();
    document->flush();
    other->flush();
    EXPECT_EQ(1u, storedIn(*document)) << "the refused writes left records behind";
    EXPECT_EQ(3u, storedIn(*other));

    journal->adoptStore(*other, "Account.db");
    EXPECT_EQ(all, whats(journal->entries()));
    journal->adoptStore(*other, "Account.db");
    EXPECT_EQ(all, whats(journal->entries())) << "taken twice";
    EXPECT_EQ(0u, storedIn(*other));
    // Killed before the other store's removals reached its disk.
    write(*other, EditJournal::entity(), "entry", entries);
    write(*other, legacyEntity, "fields", legacy);
    other->close();
    document->close();
    journal->detach(document);
  }

  EditJournal::forgetAllForTests();  // a new process
  boost::shared_ptr<Base::Document> const document = open();
  boost::shared_ptr<EditJournal> const journal =
      EditJournal::forStore(_folder + "/account.db", "a@example");
  journal->attach(document);
  EXPECT_EQ(all, whats(journal->entries())) << "read back in their order";
  boost::shared_ptr<Base::Document> const other = open("Account.db");
  journal->adoptStore(*other, "Account.db");
  EXPECT_EQ(all, whats(journal->entries())) << "taken again after the kill";
  EXPECT_EQ(0u, storedIn(*other));
  other->close();
  document->close();
}

// The ids the service gives a new playlist and the songs added reach
// every later entry that names their stand-ins, and the entries made
// afterwards; a stand-in that gets no id leaves the lists and anchors
// naming it. An entry marked answered keeps that, and its own stand-ins,
// across a restart.
TEST_F(EditJournalTest, IdsGivenForStandInsReachTheLaterEntriesAndThoseMadeAfter) {
  boost::shared_ptr<FakeSong> const s1 = FakeSong::create("s1");
  boost::shared_ptr<FakeSong> const s2 = FakeSong::create("s2");
  JournalEntry const create = JournalEntry::playlistCreate("New", {s1});
  JournalEntry const add = JournalEntry::playlistAdd("pl-1", "Mix", {s2});
  std::string const list = create.playlistId();
  SongEntry const made(s1, create.texts("entryIds").at(0));
  SongEntry const added(s2, add.texts("entryIds").at(0));
  ASSERT_TRUE(JournalEntry::isWaitingId(list));
  ASSERT_TRUE(JournalEntry::isWaitingId(made.entryId()));
  std::uint64_t creation = 0;
  {
    boost::shared_ptr<Base::Document> const document = open();
    boost::shared_ptr<EditJournal> const journal =
        EditJournal::forStore(_folder + "/account.db", "a@example");
    journal->attach(document);
    creation = journal->append(create);
    journal->append(add);
    journal->append(JournalEntry::playlistRename(list, "Newer", "New"));
    journal->append(JournalEntry::playlistMove(list, "New", {made}, SongEntry(), SongEntry()));
    journal->append(JournalEntry::playlistMove("pl-1", "Mix", {SongEntry(s1, "e1")}, added,
                                               SongEntry()));
    journal->append(JournalEntry::playlistRemove("pl-1", "Mix", {added, SongEntry(s1, "e1")}));
    // The addition got no ids (refused), the new playlist its own.
    journal->renameIds({{added.entryId(), ""}});
    journal->markAnswered(creation, {{list, "pl-9"}, {made.entryId(), "e9"}}, nullptr);
    // Made after the answer, by a window still showing the stand-ins.
    journal->append(JournalEntry::playlistRemove(list, "Newer", {made}));
    document->close();
    journal->detach(document);
  }
  EditJournal::forgetAllForTests();  // a new process
  boost::shared_ptr<Base::Document> const document = open();
  boost::shared_ptr<EditJournal> const journal =
      EditJournal::forStore(_folder + "/account.db", "a@example");
  journal->attach(document);
  std::vector<JournalEntry> const read = journal->entries();
  ASSERT_EQ(7u, read.size());
  EXPECT_TRUE(read[0].answered());
  EXPECT_EQ(list, read[0].playlistId()) << "its own stand-in stays, to find what it made";
  EXPECT_EQ((std::map<std::string, std::string>{{list, "pl-9"}, {made.entryId(), "e9"}}),
            read[0].givenIds());
  EXPECT_FALSE(read[1].answered());
  EXPECT_EQ("pl-9", read[2].playlistId());
  EXPECT_EQ("pl-9", read[3].playlistId());
  EXPECT_EQ(std::vector<std::string>{"e9"}, read[3].texts("entryIds"));
  EXPECT_EQ("", read[4].text("after"));
  EXPECT_EQ(std::vector<std::string>{"e1"}, read[5].texts("entryIds"));
  EXPECT_EQ(std::vector<std::string>{"s1"}, read[5].texts("songIds"));
  EXPECT_EQ("pl-9", read[6].playlistId());
  EXPECT_EQ(std::vector<std::string>{"e9"}, read[6].texts("entryIds"));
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
  // Songs added show at the end under their stand-in entry ids, which
  // later edits name; an addition kept by an earlier version, without
  // stand-ins, shows nothing.
  JournalEntry const added = JournalEntry::playlistAdd("p", "P", {FakeSong::create("s5")});
  std::string const standIn = added.texts("entryIds").at(0);
  SongEntry const waiting(added.songs.at(0), standIn);
  JournalEntry earlierAdd = added;
  earlierAdd.args.removeMember("entryIds");
  // Taken before a kill: under the id given, and not a second time where
  // the store took the answer already.
  JournalEntry answeredAdd = added;
  answeredAdd.markAnswered({{standIn, "5"}});
  std::vector<SongEntry> withAnswer = base;
  withAnswer.push_back(SongEntry(added.songs.at(0), "5"));
  struct Case {
    char const* name;
    std::vector<JournalEntry> edits;
    std::string shown;
  };
  Case const cases[] = {
      {"remove two", {JournalEntry::playlistRemove("p", "P", {at("2"), at("4")})}, "13"},
      {"remove one no longer there", {JournalEntry::playlistRemove("p", "P", {at("9")})}, "1234"},
      {"move after", {JournalEntry::playlistMove("p", "P", {at("1")}, at("3"), SongEntry())}, "2314"},
      {"move before", {JournalEntry::playlistMove("p", "P", {at("4")}, SongEntry(), at("2"))}, "1423"},
      {"move without anchors",
       {JournalEntry::playlistMove("p", "P", {at("2")}, SongEntry(), SongEntry())}, "1342"},
      {"move after an entry no longer there",
       {JournalEntry::playlistMove("p", "P", {at("1")}, at("9"), at("3"))}, "2341"},
      {"move of two keeps their order",
       {JournalEntry::playlistMove("p", "P", {at("4"), at("2")}, SongEntry(), at("1"))}, "2413"},
      {"an addition shows at the end", {added}, "1234" + standIn},
      {"an added song moved", {added, JournalEntry::playlistMove("p", "P", {waiting}, at("1"), at("2"))},
       "1" + standIn + "234"},
      {"a song moved after an added one",
       {added, JournalEntry::playlistMove("p", "P", {at("1")}, waiting, SongEntry())},
       "234" + standIn + "1"},
      {"an added song removed", {added, JournalEntry::playlistRemove("p", "P", {waiting})}, "1234"},
      {"an addition of an earlier version waits for its entries", {earlierAdd}, "1234"},
  };
  for (Case const& c : cases) EXPECT_EQ(c.shown, ids(replayListEdits(base, c.edits))) << c.name;
  EXPECT_EQ("12345", ids(replayListEdits(base, {answeredAdd})));
  EXPECT_EQ("12345", ids(replayListEdits(withAnswer, {answeredAdd})));
}

}  // namespace
}  // namespace Tulk

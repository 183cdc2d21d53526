// The edits of one account that the service has not taken yet, in the
// order the user made them. Each entry is written to the account's store
// when it is appended, by a write of its own that append waits for (before
// the window shows the edit), and leaves the journal, and the store (again
// at once, after every change the store's document still held), only once
// the service has answered it: taken or refused. These writes are made on
// the caller's thread, apart from the store's queue: an append waits for
// no read or write of the store's objects (a library read at a start), and
// each write reaches the database in the order made. The
// writes are not synced: a killed process loses no entry, a power cut may
// lose the last ones. An entry without an answer stays, and so does every entry after
// it; one sender at a time works through them from the front.
//
// There is one journal per account's store for the life of the process
// (forStore), whichever session of the account holds it: a request of a
// session signed out meanwhile that is answered late settles its entry in
// the same journal that the account's next session reads, so that entry is
// never sent again, and the store of another account never sees it. A
// journal of no account (unattached) keeps edits made before any store
// opened, until the account's journal adopts them.
//
// While no store is attached (none opened yet, or it failed to open), or
// the store refuses writes (a full disk), the entries live in memory only;
// isKept says whether they outlive a quit. Refused writes wait in the
// store's document and are written once it takes writes again.
// An entry settled while detached leaves the store at the next attach.
//
// Thread safety: every operation may be called from any thread. Listeners
// are called without the journal's lock, on the thread that settled the
// entry.
#ifndef TULK_CORE_MODEL_EDIT_JOURNAL_H_
#define TULK_CORE_MODEL_EDIT_JOURNAL_H_

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

#include "core/model/journal_entry.h"
#include "core/store/document.h"
#include "core/store/entity_description.h"

namespace Tulk {

class EditJournal : public boost::enable_shared_from_this<EditJournal> {
 public:
  // The records' entity: the sequence as a 20-digit key, the entry's
  // stored text.
  static Base::EntityDescription entity();
  // The records of waiting song fields that earlier versions kept (one per
  // song); attach turns them into entries.
  static Base::EntityDescription legacySongEditEntity();

  // The journal of the account's store at path, the same object for the
  // life of the process; paths whose file names differ only in letter
  // case name one account's store.
  static boost::shared_ptr<EditJournal> forStore(std::string const& path,
                                                 std::string const& account);
  // A journal of no account, kept in memory only.
  static boost::shared_ptr<EditJournal> unattached();

  // The account's name; empty for a journal of no account.
  std::string const& account() const { return _account; }

  // Keeps the account's open store: on the first attach of the process the
  // entries are read from it (older per-song records become entries after
  // them); later, the entries in memory are the journal and the store is
  // brought in line with them. Does nothing for a store that is not open.
  void attach(boost::shared_ptr<Base::Document> const& document);
  // Forgets the store (it is being closed) when it is the one attached;
  // the entries stay.
  void detach(boost::shared_ptr<Base::Document> const& document);
  // Whether the entries are in an open store that takes writes, so they
  // outlive a quit.
  bool isKept() const;

  // Adds the entry at the end (numbered, written to the store when one is
  // attached); its sequence.
  std::uint64_t append(JournalEntry entry);
  // Appends the other journal's entries in their order and empties it.
  void adopt(EditJournal& other);
  // Takes the waiting entries kept in another open store of the account (a
  // folder whose name differs only in letter case, left by an earlier
  // version): appended in their order, older per-song records after them,
  // written to the attached store and only then removed from the other, so
  // that each is sent once and none is lost. An entry keeps where it came
  // from (otherName, the other store's folder name, and its key there): one
  // still in the other store after a kill between the two is not taken
  // again. When the attached store does not take them all, none is taken
  // and the other store keeps them for a later attach. Does nothing while
  // no store is attached; call it after attach, so that the attached
  // store's own entries come first.
  void adoptStore(Base::Document& other, std::string const& otherName);

  std::vector<JournalEntry> entries() const;
  // The waiting edits of one playlist, in order; for a stand-in id the
  // service has given an id for, those that name the id given.
  std::vector<JournalEntry> entriesForPlaylist(std::string const& playlistId) const;
  bool empty() const;
  std::size_t size() const;

  // The first entry, for the sender that holds the journal now; none when
  // the journal is empty or another sender is under way. Every beginSend
  // that gave an entry is followed by endSend.
  boost::optional<JournalEntry> beginSend(void const* sender);
  void endSend(void const* sender);
  // Blocks until the sender holds the journal no more (its request under
  // way answered, or given up on, and settled).
  void waitWhileSending(void const* sender);

  // The service answered the entry (taken, or refused): it leaves the
  // journal and the store. The listener of another holder than settler
  // hears of it. Nothing for an entry no longer there. (A settler that
  // cannot name a refusal, its session signed out meanwhile, leaves the
  // entry instead: the account's next session sends it and names the
  // refusal.)
  void settle(std::uint64_t sequence, bool taken, void const* settler);
  // The service took the entry and the settler now writes what it changed
  // to the store: it leaves the journal as settle does, but its record
  // stays, marked answered with the ids given (as markAnswered), until
  // removeAnsweredRecord, so that a process ended before those changes were
  // written still shows the edit at its next start and sends it not again.
  // The entries after it name the ids given, in the store too.
  void settleTaken(std::uint64_t sequence, std::map<std::string, std::string> const& given,
                   void const* settler);
  // The record settleTaken left leaves the store, after every change the
  // store's document holds (the settler's writes of the answer).
  void removeAnsweredRecord(std::uint64_t sequence);
  // Rewrites the arguments of a waiting entry (an id the service gave to
  // an edit before it, now known).
  void rewrite(std::uint64_t sequence, Json::Value const& args);
  // Rewrites them only where the entry is kept as the new form: in the
  // attached store's database, written before this returns, or in memory
  // alone while no store is attached (the entry ends with the process
  // then). True when rewritten; false (the entry unchanged) when the
  // entry is gone or the store refuses the write (a full disk), so that
  // what the database holds of it and what is done next agree.
  bool rewriteKept(std::uint64_t sequence, Json::Value const& args);

  // The service took the entry but the settler can no longer show it (its
  // store closed): it stays, marked answered with the ids given, which the
  // entries after it take at once; the listener of another holder hears
  // of it as taken. Nothing for an entry no longer there.
  void markAnswered(std::uint64_t sequence, std::map<std::string, std::string> const& given,
                    void const* settler);
  // The service gave ids for stand-in ids (a new playlist, songs added):
  // every waiting entry, and every entry appended from now on, names the
  // given id instead. An empty given id drops the stand-in (its edit was
  // refused, or its answer named no id): entries lose it from their lists
  // and anchors; one that names it as its playlist is left for the sender
  // to drop.
  void renameIds(std::map<std::string, std::string> const& given);

  typedef boost::function<void(JournalEntry const& entry, bool taken)> Settled;
  // The holder whose listener hears of entries another holder settled;
  // one at a time, the last one set wins. An empty function lets go.
  void setSettledListener(void const* holder, Settled const& listener);

  // Tests: forgets every account's journal.
  static void forgetAllForTests();

 private:
  explicit EditJournal(std::string const& account);

  // Called with _mutex held.
  std::vector<JournalEntry>::iterator entryLocked(std::uint64_t sequence);
  // Whether the database holds the entry now (false also without a store).
  bool writeLocked(JournalEntry const& entry);
  void readStoreLocked();
  void bringStoreInLineLocked(Base::Document::Objects const& records);
  void removeRecordLocked(std::uint64_t sequence);
  // Whether it changed the entry.
  bool renameIdsLocked(JournalEntry& entry) const;
  static std::string keyOf(std::uint64_t sequence);

  std::string const _account;
  mutable boost::mutex _mutex;
  std::vector<JournalEntry> _entries;
  std::uint64_t _nextSequence = 1;
  // Held weakly: the journal outlives the sessions, the store must not.
  boost::weak_ptr<Base::Document> _document;
  bool _readOnce = false;
  // Left by settleTaken until removeAnsweredRecord.
  std::set<std::uint64_t> _answeredRecords;
  void const* _sender = nullptr;
  boost::condition_variable _senderEnded;
  void const* _listenerHolder = nullptr;
  Settled _listener;
  // Stand-in ids and the ids the service gave them, for the life of the
  // process: a window may still name a stand-in it showed.
  std::map<std::string, std::string> _given;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_EDIT_JOURNAL_H_

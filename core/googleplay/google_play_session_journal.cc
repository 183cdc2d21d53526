// Sending the account's journal of edits, and what the service's answers
// change in what the window shows.
//
// The sender works from the front of the journal on the request executor,
// one request at a time, between the fetches that run there too, so that no
// fetch overtakes an edit. An entry the service takes leaves the journal
// and its effect joins the base (what the service gave); one it refuses
// leaves the journal, is named once, and what it changed is shown again as
// the base with the later entries; one without an answer stays, with every
// entry after it, and the journal is sent again later. Once the journal
// empties after requests went unanswered, the library and the playlists
// are fetched: a request that timed out may still have been applied.
//
// Entries that need an id only the service gives (a new playlist, songs
// added to one) are shown at once under stand-in ids, which later entries
// may name. The answer gives the real ids and the journal carries them
// into every entry after it before the next one is sent; an entry whose
// stand-ins got no id (refused, or an answer without them) is sent
// without them, or not at all when nothing is left of it.
//
// A new playlist or songs added, which the service would apply twice,
// leave only once the store holds that they went (a later start asks the
// service whether it applied them rather than sending them again); while
// the store refuses writes (a full disk) they wait, said to.
//
// Nothing is sent but by the session holding the journal, under a live
// sign-in of the journal's account (maySend): edits made before the
// sign-in, during a renewal or after a sign-out wait, and an answer that
// says the request was not signed in is no answer (the connection renews
// the sign-in before the next request).

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include <boost/make_shared.hpp>

#include "core/base/default_executor.h"
#include "core/base/json_read.h"
#include "core/contracts/i_app.h"
#include "core/contracts/message_codes.h"
#include "core/googleplay/google_music_protocol.h"
#include "core/googleplay/google_play_session_impl.h"
#include "core/googleplay/playlist_row.h"
#include "core/model/account_name.h"
#include "core/googleplay/song_google_library_playlist.h"
#include "core/model/modifiable_playlist.h"
#include "core/model/modifiable_song.h"
#include "core/model/sorted_song_array.h"
#include "core/model/stored_entry_records.h"
#include "core/store/managed_object_origin.h"

namespace Tulk {

boost::shared_ptr<EditJournal> GooglePlaySessionImpl::journal() const {
  boost::lock_guard<boost::mutex> lock(_journalMutex);
  return _journal;
}

void GooglePlaySessionImpl::attachEdits() {
  boost::shared_ptr<Base::Document> const document = this->document();
  if (!document->isOpen()) return;
  boost::shared_ptr<EditJournal> const own = EditJournal::forStore(storePath(), userName());
  own->attach(document);
  adoptEditsOfOtherCaseStores(*own);
  boost::shared_ptr<EditJournal> before;
  {
    boost::lock_guard<boost::mutex> lock(_journalMutex);
    before = _journal;
    _journal = own;
  }
  // Only edits made before any store opened join the account's journal;
  // another account's journal stays that account's.
  if (before && before != own && before->account().empty()) own->adopt(*before);
  boost::weak_ptr<GooglePlaySessionImpl> const weak = self();
  own->setSettledListener(this, [weak](JournalEntry const& entry, bool taken) {
    if (boost::shared_ptr<GooglePlaySessionImpl> const session = weak.lock())
      session->settledElsewhere(entry, taken);
  });
  // Off the store's executor: the notes read the journal, whose writers
  // wait for that executor.
  document->setWritesRefusedListener([weak](bool refused) {
    Base::defaultExecutor()->addTask([weak, refused] {
      boost::shared_ptr<GooglePlaySessionImpl> const session = weak.lock();
      if (!session) return;
      session->noteStoreWrites();
      // An add or a new playlist waits for the store (sendJournal).
      if (!refused) session->queueSending();
    });
  });
  noteStoreWrites();
  // Edits said to be lost at a quit before the store opened are kept now.
  if (_editsWaitingShown) noteSongEditsWaiting(true);
}

void GooglePlaySessionImpl::detachEdits(boost::shared_ptr<Base::Document> const& document) {
  if (document) document->setWritesRefusedListener(Base::Document::WritesRefusedListener());
  boost::shared_ptr<EditJournal> const journal = this->journal();
  journal->setSettledListener(this, EditJournal::Settled());
  journal->detach(document);
  // Edits made from now on are not that account's.
  boost::lock_guard<boost::mutex> lock(_journalMutex);
  if (!_journal->account().empty()) _journal = EditJournal::unattached();
}

bool GooglePlaySessionImpl::maySend(EditJournal const& journal) const {
  // Taken away (signed out, replaced by another session, or its sign-in
  // failed): the journal is for the account's next session.
  if (_cancelled) return false;
  // Until the sign-in is over (a start from the stored sign-in shows the
  // library and takes edits before it), during a renewal and after one
  // that failed, a request would go out without the account's cookies and
  // token: the service would not take it from this account, and might
  // take it from another.
  if (!_protocol->connection()->isSignedIn()) return false;
  return journal.account().empty() || sameAccount(journal.account(), userName());
}

bool GooglePlaySessionImpl::lockShowing(boost::unique_lock<boost::mutex>& showing) {
  showing = boost::unique_lock<boost::mutex>(_showingMutex);
  return !_cancelled;
}

bool GooglePlaySessionImpl::sendJournal() {
  boost::shared_ptr<EditJournal> const journal = this->journal();
  bool check = false;
  for (;;) {
    // Signed out meanwhile, nothing more is sent or settled here (the store
    // may be closing): what waits stays for the account's next session.
    boost::unique_lock<boost::mutex> showing;
    if (!lockShowing(showing) || !maySend(*journal)) break;
    if (boost::function<void()> const hook = beforeTakingEntryHook()) hook();
    boost::optional<JournalEntry> const entry = journal->beginSend(this);
    if (!entry) break;
    // Looked at again now that this sender holds the journal: a close that
    // began after the look above either sees this sender and waits for its
    // answer, or is seen here, and then nothing leaves (closeStore).
    if (_cancelled) {
      journal->endSend(this);
      break;
    }
    if (entry->answered()) {
      // Taken by a session signed out before it could show it: shown now,
      // on this session's store, without asking again.
      settleTaken(*journal, *entry, entry->givenIds());
      journal->endSend(this);
      continue;
    }
    if (dropUnknownStandIns(*journal, *entry)) {
      journal->endSend(this);
      continue;
    }
    bool const repeatable =
        entry->kind != JournalEntry::PlaylistCreate && entry->kind != JournalEntry::PlaylistAdd;
    bool const sentBefore = Base::jsonMember(entry->args, kSentOver).isArray();
    if (!repeatable && !sentBefore) {
      // What the playlists hold as it goes is in the store before the
      // request leaves, so that a quit or a crash before the answer
      // cannot make it look unsent.
      Json::Value args = entry->args;
      args[kSentOver] = sentOver(*entry);
      if (!journal->rewriteKept(entry->sequence, args)) {
        // The store refuses writes (a full disk): the database would keep
        // the entry as never sent, and once the answer is lost (a quit) the
        // next start would make the playlist or add the songs again. It
        // waits, said to, until the store takes writes again.
        journal->endSend(this);
        break;
      }
      boost::shared_ptr<Base::Document> const document = this->document();
      if (document->isOpen()) document->flush();
    }
    // Not held while the request is under way: a sign-out may close the
    // store meanwhile, and the answer is looked at again under the lock.
    showing.unlock();

    boost::shared_ptr<Json::Value> answer;
    EditOutcome outcome = EditOutcome::NoAnswer;
    if (repeatable || !sentBefore) {
      outcome = sendEntry(*entry, answer);
    } else {
      // Sent before, in this run or an earlier one, and not settled: the
      // service may have applied it, and sent again it would make the
      // playlist or add the songs twice. A fetch of the playlists says,
      // against what they held when it went.
      std::map<std::string, std::string> given;
      boost::optional<bool> const applied = appliedMeanwhile(*entry, given);
      if (!applied) {
        outcome = EditOutcome::NoAnswer;
      } else if (*applied) {
        // The fetch shows what the service made: the later entries name
        // its ids, and a new playlist's stand-in leaves.
        if (!lockShowing(showing)) {
          // Signed out meanwhile: the next session finds it applied.
          journal->endSend(this);
          break;
        }
        journal->renameIds(given);
        journal->settle(entry->sequence, true, this);
        if (entry->kind == JournalEntry::PlaylistCreate) {
          forgetUnmadePlaylists(*journal);
          notePlaylistBeingMade(creationKey(*entry), "");
          playlistsChanged();
        }
        auto const made = given.find(entry->playlistId());
        std::string const madeId = made != given.end() ? made->second : entry->playlistId();
        if (boost::shared_ptr<ModifiablePlaylist> const playlist = ownPlaylist(madeId))
          playlist->refreshView();
        keepSettled();
        journal->endSend(this);
        continue;
      } else {
        outcome = sendEntry(*entry, answer);
      }
    }
    if (outcome == EditOutcome::NoAnswer) {
      journal->endSend(this);
      _outageSinceEmpty = true;
      break;
    }
    // From here until the store holds what the answer changed, a sign-out
    // waits to close the store: an entry that leaves the journal is shown
    // in the store it leaves, or stays in the journal for the next session.
    bool const present = lockShowing(showing);
    if (outcome == EditOutcome::Taken && !present && !document()->isOpen()) {
      // Signed out meanwhile and the store closed already (a sign-out
      // waits for the answer before it closes the store; a sign-in ended
      // as another account does not): the entry stays, marked
      // taken with the ids given, for the account's next session to show
      // on its own store (and for no one to send again).
      journal->markAnswered(entry->sequence, idsGiven(*entry, answer), this);
      journal->endSend(this);
      break;
    }
    // Before another sender may take the next entry: it may name the
    // stand-ins this answer gives ids for.
    if (outcome == EditOutcome::Taken) {
      settleTaken(*journal, *entry, idsGiven(*entry, answer));
    } else if (!present) {
      // Refused after a sign-out or a quit began: no window names it now,
      // and a quit's process would take an untold refusal with it. The
      // entry stays for the account's next session, which sends it again
      // (nothing was applied) and names the refusal it gets.
      journal->endSend(this);
      break;
    } else {
      journal->settle(entry->sequence, false, this);
      if (entry->kind == JournalEntry::PlaylistCreate)
        notePlaylistBeingMade(creationKey(*entry), "");
      entryRefused(*journal, *entry);
      check = true;
      keepSettled();
    }
    journal->endSend(this);
  }
  if (!journal->empty() || !maySend(*journal)) {
    // No answer, not signed in as the journal's account (yet, or during a
    // renewal), signed out meanwhile, or another session of the account is
    // still waiting for an answer to its front entry: tried again later.
    if (!_cancelled) {
      if (!journal->empty() && !_editsWaitingShown.exchange(true)) noteSongEditsWaiting(true);
      scheduleRecovery();
    }
    return false;
  }
  if (_editsWaitingShown.exchange(false)) noteSongEditsWaiting(false);
  if (_outageSinceEmpty.exchange(false)) {
    _libraryOutOfStep = true;
    _playlistsOutOfStep = true;
    check = true;
  }
  // An answer that could not be shown as it came: the fetch shows it.
  if (_checkAfterSending.exchange(false)) check = true;
  if (check && !_cancelled) {
    boost::shared_ptr<GooglePlaySessionImpl> const session = self();
    _requestExecutor.addTask([session] { session->recover(); });
  }
  return true;
}

EditOutcome GooglePlaySessionImpl::sendEntry(JournalEntry const& entry,
                                             boost::shared_ptr<Json::Value>& answer) {
  std::string const playlistId = entry.playlistId();
  bool answered = false;
  switch (entry.kind) {
    case JournalEntry::SongFields:
      answered = modifyEntries(entry.texts("songIds"), entry.strings(), entry.numbers());
      break;
    case JournalEntry::LibraryRemove:
      answered = _protocol->deleteSong(std::vector<std::string>(), entry.texts("songIds"), "all");
      break;
    case JournalEntry::PlaylistCreate:
    case JournalEntry::PlaylistAdd: {
      // Busy while the service makes what the window waits for.
      editUnderWay(1);
      if (entry.kind == JournalEntry::PlaylistCreate)
        answer = _protocol->createPlaylist(entry.texts("songIds"), entry.text("name"));
      else
        answer = _protocol->addToPlaylist(entry.texts("songIds"), playlistId);
      editUnderWay(-1);
      answered = static_cast<bool>(answer);
      break;
    }
    case JournalEntry::PlaylistRename:
      answered = _protocol->editPlaylist(entry.text("name"), playlistId);
      break;
    case JournalEntry::PlaylistRemove:
      answered = _protocol->deleteSong(entry.texts("entryIds"), entry.texts("songIds"), playlistId);
      break;
    case JournalEntry::PlaylistMove:
      answered = _protocol->changePlaylistOrder(playlistId, entry.texts("songIds"),
                                                entry.texts("entryIds"), entry.text("before"),
                                                entry.text("after"));
      break;
    case JournalEntry::PlaylistDelete:
      answered = _protocol->deletePlaylist(playlistId);
      break;
  }
  return editOutcome(answered, GoogleMusicConnection::lastCallFailure());
}

void GooglePlaySessionImpl::settleTaken(EditJournal& journal, JournalEntry const& entry,
                                        std::map<std::string, std::string> const& given) {
  // The entry leaves the journal before the window shows the answer (the
  // list must not show it as waiting and as taken), but its record leaves
  // the store only after the answer's changes are written: until then it
  // is kept as answered with the ids given, so that a start after a kill
  // in between shows the edit and sends it not again.
  journal.settleTaken(entry.sequence, given, this);
  if (entry.kind == JournalEntry::PlaylistCreate) notePlaylistBeingMade(creationKey(entry), "");
  if (boost::function<void(bool)> const hook = answerStoredHook()) hook(false);
  entryTaken(journal, entry, given);
  keepSettled();
  if (boost::function<void(bool)> const hook = answerStoredHook()) hook(true);
  journal.removeAnsweredRecord(entry.sequence);
}

void GooglePlaySessionImpl::keepSettled() {
  // At once rather than with the store's next sweep: a quit in between
  // would leave the entry (and the ids carried into those after it) as it
  // was, and the next start would send it again.
  boost::shared_ptr<Base::Document> const store = document();
  if (store->isOpen()) store->flush();
}

bool GooglePlaySessionImpl::dropUnknownStandIns(EditJournal& journal, JournalEntry const& entry) {
  // The front entry: every edit before it has left the journal, so each
  // stand-in it still names will never get an id.
  bool dropEntry = entry.kind != JournalEntry::PlaylistCreate &&
                   JournalEntry::isWaitingId(entry.playlistId());
  std::map<std::string, std::string> unknown;
  if (!dropEntry &&
      (entry.kind == JournalEntry::PlaylistRemove || entry.kind == JournalEntry::PlaylistMove)) {
    std::vector<std::string> ids = entry.texts("entryIds");
    ids.push_back(entry.text("after"));
    ids.push_back(entry.text("before"));
    for (std::string const& id : ids)
      if (JournalEntry::isWaitingId(id)) unknown[id] = std::string();
    std::size_t named = 0;
    for (std::string const& id : entry.texts("entryIds"))
      if (unknown.count(id) == 0) ++named;
    dropEntry = named == 0;
  }
  if (dropEntry) {
    // Nothing of it reaches the service, and nothing is shown of it: the
    // edit it depended on was named already.
    journal.settle(entry.sequence, true, this);
    if (entry.kind == JournalEntry::PlaylistDelete) forgetUnmadePlaylists(journal);
    return true;
  }
  if (unknown.empty()) return false;
  journal.renameIds(unknown);
  return true;
}

void GooglePlaySessionImpl::dropStandIns(EditJournal& journal, JournalEntry const& entry) {
  std::map<std::string, std::string> dropped;
  if (entry.kind == JournalEntry::PlaylistCreate) dropped[entry.playlistId()] = std::string();
  for (std::string const& id : entry.texts("entryIds")) dropped[id] = std::string();
  journal.renameIds(dropped);
}

void GooglePlaySessionImpl::dropWaitingPlaylist(EditJournal& journal, JournalEntry const& create) {
  dropStandIns(journal, create);
  if (forgetUnmadePlaylists(journal)) playlistsChanged();
}

std::vector<SongEntry> GooglePlaySessionImpl::entriesGiven(
    JournalEntry const& entry, std::vector<boost::shared_ptr<ISong>> const& songs,
    std::map<std::string, std::string> const& given) {
  std::vector<std::string> const standIns = entry.texts("entryIds");
  std::vector<SongEntry> entries;
  for (std::size_t i = 0; i < standIns.size() && standIns.size() == songs.size(); ++i) {
    auto const id = given.find(standIns[i]);
    if (id == given.end() || id->second.empty()) return std::vector<SongEntry>();
    entries.push_back(SongEntry(songs[i], id->second));
  }
  return entries;
}

std::vector<boost::shared_ptr<ISong>> GooglePlaySessionImpl::librarySongsOf(
    std::vector<std::string> const& ids) {
  std::vector<boost::shared_ptr<ISong>> songs(ids.size());
  boost::shared_ptr<IPlaylist> const library = libraryPlaylist();
  auto const array =
      library ? boost::dynamic_pointer_cast<SortedSongArray>(library->songArray()) : nullptr;
  if (!array) return songs;
  // The library's entries are named by their songs' ids.
  for (std::size_t i = 0; i < ids.size(); ++i) songs[i] = array->rawEntryWithId(ids[i]).song();
  return songs;
}

std::map<std::string, std::string> GooglePlaySessionImpl::idsGiven(
    JournalEntry const& entry, boost::shared_ptr<Json::Value> const& answer) {
  std::map<std::string, std::string> given;
  if (entry.kind != JournalEntry::PlaylistCreate && entry.kind != JournalEntry::PlaylistAdd)
    return given;
  std::vector<SongEntry> made;
  if (entry.kind == JournalEntry::PlaylistCreate) {
    boost::weak_ptr<GooglePlaySession> const weak = self();
    std::unique_ptr<IConceiver> const conceiver(_conceiverFactory->conceiver(
        answer ? *answer : Json::Value(), weak, AnswerKind::CreatedPlaylist));
    boost::optional<std::string> const id = conceiver->createdPlaylistId();
    given[entry.playlistId()] = id ? *id : std::string();
    made = conceiver->songs();
  } else if (answer) {
    made = conceivedSongs(*answer, AnswerKind::AddedEntries);
  }
  // The answer's entries are the songs', in order; a short answer gives
  // none.
  std::vector<std::string> const standIns = entry.texts("entryIds");
  for (std::size_t i = 0; i < standIns.size(); ++i)
    given[standIns[i]] = made.size() == standIns.size() ? made[i].entryId() : std::string();
  return given;
}

void GooglePlaySessionImpl::entryTaken(EditJournal& journal, JournalEntry const& entry,
                                       std::map<std::string, std::string> const& given) {
  std::string const playlistId = entry.playlistId();
  switch (entry.kind) {
    case JournalEntry::SongFields:
      break;  // the songs show the values already
    case JournalEntry::LibraryRemove:
      removeStoredRecords(entry.entries, "all");
      break;
    case JournalEntry::PlaylistCreate: {
      auto const id = given.find(entry.playlistId());
      if (id != given.end() && !id->second.empty()) {
        showCreatedPlaylist(journal, entry, id->second, given);
      } else {
        dropWaitingPlaylist(journal, entry);
        _playlistsOutOfStep = _checkAfterSending = true;  // the fetch shows whatever it made
      }
      break;
    }
    case JournalEntry::PlaylistAdd: {
      boost::shared_ptr<ModifiablePlaylist> const playlist = ownPlaylist(playlistId);
      std::vector<boost::shared_ptr<ISong>> const songs = songsOfEdit(entry);
      std::vector<SongEntry> added = entriesGiven(entry, songs, given);
      journal.renameIds(given);
      if (!playlist || songs.empty() || added.size() != songs.size()) {
        // The fetch shows what the service holds.
        _playlistsOutOfStep = true;
        _checkAfterSending = true;
        if (playlist) playlist->refreshView();
        break;
      }
      boost::shared_ptr<GooglePlaySessionImpl> const session = self();
      std::vector<SongEntry> const present = playlist->serviceEntries();
      // Answered in a run that ended before its entry left the store: the
      // store may hold these already.
      std::unordered_set<std::string> held;
      for (SongEntry const& shown : present) held.insert(shown.entryId());
      added.erase(std::remove_if(added.begin(), added.end(),
                                 [&held](SongEntry const& each) {
                                   return held.count(each.entryId()) != 0;
                                 }),
                  added.end());
      _dataExecutor.addTaskAndWait(
          [&] { added = session->storeAddedEntries(playlistId, present, added); });
      playlist->editTaken(entry, added);
      break;
    }
    case JournalEntry::PlaylistRemove: {
      boost::shared_ptr<ModifiablePlaylist> const playlist = ownPlaylist(playlistId);
      if (!playlist) break;
      std::vector<std::string> const ids = entry.texts("entryIds");
      std::unordered_set<std::string> const removed(ids.begin(), ids.end());
      std::vector<SongEntry> gone;
      for (SongEntry const& shown : playlist->serviceEntries())
        if (removed.count(shown.entryId()) != 0) gone.push_back(shown);
      playlist->editTaken(entry, std::vector<SongEntry>());
      removeStoredRecords(gone, playlistId);
      break;
    }
    case JournalEntry::PlaylistRename:
    case JournalEntry::PlaylistMove:
      if (boost::shared_ptr<ModifiablePlaylist> const playlist = ownPlaylist(playlistId))
        playlist->editTaken(entry, std::vector<SongEntry>());
      if (entry.kind == JournalEntry::PlaylistRename) playlistsChanged();
      break;
    case JournalEntry::PlaylistDelete:
      deletionSettled(journal, playlistId, true);
      break;
  }
}

void GooglePlaySessionImpl::entryRefused(EditJournal& journal, JournalEntry const& entry) {
  // A session signed out meanwhile has no notes: the account's next
  // session names it (settle keeps it for that one).
  if (!_cancelled) nameRefusal(entry.what);
  std::string const playlistId = entry.playlistId();
  switch (entry.kind) {
    case JournalEntry::SongFields:
    case JournalEntry::LibraryRemove:
      // The values and songs the service holds come back with the library.
      _libraryOutOfStep = true;
      break;
    case JournalEntry::PlaylistCreate:
      dropWaitingPlaylist(journal, entry);
      break;
    case JournalEntry::PlaylistAdd: {
      dropStandIns(journal, entry);
      if (boost::shared_ptr<ModifiablePlaylist> const playlist = ownPlaylist(playlistId))
        playlist->refreshView();
      break;
    }
    case JournalEntry::PlaylistRename:
    case JournalEntry::PlaylistRemove:
    case JournalEntry::PlaylistMove:
      if (boost::shared_ptr<ModifiablePlaylist> const playlist = ownPlaylist(playlistId))
        playlist->refreshView();
      if (entry.kind == JournalEntry::PlaylistRename) playlistsChanged();
      _playlistsOutOfStep = true;
      break;
    case JournalEntry::PlaylistDelete:
      deletionSettled(journal, playlistId, false);
      break;
  }
}

void GooglePlaySessionImpl::settledElsewhere(JournalEntry const& entry, bool taken) {
  if (!taken && !_cancelled) nameRefusal(entry.what);
  if (entry.kind == JournalEntry::SongFields || entry.kind == JournalEntry::LibraryRemove)
    _libraryOutOfStep = true;
  else
    _playlistsOutOfStep = true;
  if (_cancelled) return;
  boost::shared_ptr<GooglePlaySessionImpl> const session = self();
  _requestExecutor.addTask([session] { session->recover(); });
}

void GooglePlaySessionImpl::recover() {
  if (_cancelled || !document()->isOpen()) return;
  if (!sendJournal()) return;  // scheduled again
  // The playlists first: a fetch that fails says the service is still
  // away, without the library's failure message.
  bool const playlists = _playlistsOutOfStep.exchange(false);
  if (playlists || _libraryOutOfStep) {
    if (!fetchPlaylists())
      _playlistsOutOfStep = true;
    else if (_libraryOutOfStep)
      refreshSync();
  }
  if (_libraryOutOfStep || _playlistsOutOfStep)
    scheduleRecovery();
  else
    _retry.succeeded();
}

std::string GooglePlaySessionImpl::creationKey(JournalEntry const& entry) {
  std::string key = entry.text("name");
  for (std::string const& id : entry.texts("songIds")) key += "\n" + id;
  return key;
}

Json::Value GooglePlaySessionImpl::sentOver(JournalEntry const& entry) {
  Json::Value ids(Json::arrayValue);
  if (entry.kind == JournalEntry::PlaylistCreate) {
    boost::shared_ptr<GooglePlaySessionImpl> const session = self();
    _dataExecutor.addTaskAndWait([&] {
      for (auto const& shown : session->_playlists) ids.append(shown.first);
      for (auto const& deleted : session->_deletedPlaylists) ids.append(deleted.first);
    });
  } else if (boost::shared_ptr<ModifiablePlaylist> const playlist =
                 ownPlaylist(entry.playlistId())) {
    for (SongEntry const& shown : playlist->serviceEntries()) ids.append(shown.entryId());
  }
  return ids;
}

boost::optional<bool> GooglePlaySessionImpl::appliedMeanwhile(
    JournalEntry const& entry, std::map<std::string, std::string>& given) {
  std::vector<std::string> const held = entry.texts(kSentOver);
  std::unordered_set<std::string> const before(held.begin(), held.end());
  // Read from the answer itself: what the window keeps of it depends on a
  // store that a sign-out may close meanwhile.
  std::vector<PlaylistRow> rows;
  if (!fetchPlaylists(&rows) || _cancelled) return boost::none;
  // The entries the service made, by song, in the playlist's order; each
  // stand-in takes the first of its song.
  auto giveEntryIds = [&entry, &given](std::vector<LibrarySongRecord> const& made) {
    std::map<std::string, std::vector<std::string>> bySong;
    for (LibrarySongRecord const& song : made) bySong[song.id].push_back(song.entryId());
    std::vector<std::string> const songIds = entry.texts("songIds");
    std::vector<std::string> const standIns = entry.texts("entryIds");
    std::map<std::string, std::size_t> used;
    for (std::size_t i = 0; i < standIns.size() && i < songIds.size(); ++i) {
      std::vector<std::string> const& ids = bySong[songIds[i]];
      std::size_t& next = used[songIds[i]];
      given[standIns[i]] = next < ids.size() ? ids[next++] : std::string();
    }
  };
  if (entry.kind == JournalEntry::PlaylistCreate) {
    // Made, it may have taken a new name already (a rename after it whose
    // answer came when this run was quitting).
    std::set<std::string> names = {entry.text("name")};
    for (JournalEntry const& later : journal()->entriesForPlaylist(entry.playlistId()))
      if (later.kind == JournalEntry::PlaylistRename) names.insert(later.text("name"));
    for (PlaylistRow const& row : rows) {
      if (before.count(row.id) != 0 || names.count(row.title) == 0) continue;
      given[entry.playlistId()] = row.id;
      giveEntryIds(row.songs);
      return true;
    }
    return false;
  }
  std::string const playlistId = entry.playlistId();
  auto const row = std::find_if(rows.begin(), rows.end(),
                                [&](PlaylistRow const& each) { return each.id == playlistId; });
  // Gone meanwhile: sent again, the service refuses it, and that is named.
  if (row == rows.end()) return false;
  std::vector<LibrarySongRecord> freshSongs;
  std::multiset<std::string> fresh;
  for (LibrarySongRecord const& song : row->songs) {
    if (before.count(song.entryId()) != 0) continue;
    fresh.insert(song.id);
    freshSongs.push_back(song);
  }
  for (std::string const& id : entry.texts("songIds")) {
    auto const found = fresh.find(id);
    if (found == fresh.end()) return false;
    fresh.erase(found);
  }
  giveEntryIds(freshSongs);
  return true;
}

boost::shared_ptr<ModifiablePlaylist> GooglePlaySessionImpl::ownPlaylist(std::string const& id) {
  boost::shared_ptr<IPlaylist> found;
  boost::shared_ptr<GooglePlaySessionImpl> const session = self();
  _dataExecutor.addTaskAndWait([&] {
    auto const shown = session->_playlists.find(id);
    if (shown != session->_playlists.end()) {
      found = shown->second;
      return;
    }
    auto const deleted = session->_deletedPlaylists.find(id);
    if (deleted != session->_deletedPlaylists.end()) found = deleted->second;
  });
  return boost::dynamic_pointer_cast<ModifiablePlaylist>(found);
}

std::vector<boost::shared_ptr<ISong>> GooglePlaySessionImpl::songsOfEdit(
    JournalEntry const& entry) {
  std::vector<std::string> const ids = entry.texts("songIds");
  if (entry.songs.size() == ids.size()) return entry.songs;
  // Made in an earlier run: the library's songs of the ids.
  std::vector<boost::shared_ptr<ISong>> const found = librarySongsOf(ids);
  for (auto const& song : found)
    if (!song) return std::vector<boost::shared_ptr<ISong>>();
  return found;
}

void GooglePlaySessionImpl::applyWaitingSongFields(
    std::vector<boost::shared_ptr<ModifiableSong>> const& songs) {
  applySongFields(waitingSongFields(), songs);
}

GooglePlaySessionImpl::SongFieldEdits GooglePlaySessionImpl::waitingSongFields() {
  SongFieldEdits bySong;
  for (JournalEntry const& entry : journal()->entries())
    if (entry.kind == JournalEntry::SongFields)
      for (std::string const& id : entry.texts("songIds")) bySong[id].push_back(entry);
  return bySong;
}

void GooglePlaySessionImpl::applySongFields(
    SongFieldEdits const& bySong, std::vector<boost::shared_ptr<ModifiableSong>> const& songs) {
  if (bySong.empty()) return;
  for (auto const& song : songs) {
    auto const found = bySong.find(song->id());
    if (found == bySong.end()) continue;
    for (JournalEntry const& entry : found->second) {
      for (auto const& field : entry.strings()) song->loadString(field.first, field.second);
      for (auto const& field : entry.numbers()) song->loadUint(field.first, field.second);
    }
  }
}

void GooglePlaySessionImpl::dropWaitingLibraryRemovals(std::vector<SongEntry>& entries) {
  std::unordered_set<std::string> removed;
  for (JournalEntry const& entry : journal()->entries())
    if (entry.kind == JournalEntry::LibraryRemove)
      for (std::string const& id : entry.texts("songIds")) removed.insert(id);
  if (removed.empty()) return;
  entries.erase(std::remove_if(entries.begin(), entries.end(),
                               [&removed](SongEntry const& entry) {
                                 return entry.song() && removed.count(entry.song()->id()) != 0;
                               }),
                entries.end());
}

}  // namespace Tulk

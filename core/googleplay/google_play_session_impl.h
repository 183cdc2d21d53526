// The concrete session of one Google Play Music account: the account's
// request protocol, its object store ("googlemusic-<account>.db" in the
// application's data folder), its sidebar categories and its user
// playlists.
//
// connectSync signs in (blocking), sets up the categories and, on success,
// queues on the request executor: the keychain write of the cookies, the
// connected event, the store opening and the first refresh. A sign-in that
// ends as another account than the stored library the session shows is
// not this session's: it is set aside for a new session of that account
// (takeSignIn), and the first account's session, with its songs and
// playlists, is taken away as at a sign-out. Every refresh
// first shows what the store holds, then fetches the library page by page
// and the playlists; a failed fetch leaves what was shown before.
//
// Made only through create. Thread safety: categories, userPlaylists,
// libraryPlaylist and refresh may be called from any thread; the loading
// runs on the request executor; the playlist table only on its own serial
// executor. cancel may be called from any thread.
#ifndef TULK_CORE_GOOGLEPLAY_GOOGLE_PLAY_SESSION_IMPL_H_
#define TULK_CORE_GOOGLEPLAY_GOOGLE_PLAY_SESSION_IMPL_H_

#include <json/json.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

#include "core/base/serial_executor.h"
#include "core/googleplay/google_play_session.h"
#include "core/googleplay/i_conceiver.h"
#include "core/googleplay/library_song_record.h"
#include "core/googleplay/edit_outcome.h"
#include "core/googleplay/service_retry.h"
#include "core/model/edit_journal.h"
#include "core/googleplay/session_notes.h"
#include "core/googleplay/waiting_playlist_edits.h"
#include "core/store/document.h"
#include "core/store/entity_description.h"

namespace Tulk {

class GoogleMusicConnection;
class GoogleMusicProtocol;
class ModifiablePlaylist;
class ModifiableSong;
class SongGoogleLibraryPlaylist;
class StoredSongArray;
struct PlaylistRow;

class GooglePlaySessionImpl : public GooglePlaySession {
 public:
  static std::string const kKeychainItemName;

  static boost::shared_ptr<GooglePlaySessionImpl> create(
      boost::shared_ptr<IApp> const& app);
  ~GooglePlaySessionImpl() override;

  // The store's file name for the account: "googlemusic-" + name + ".db",
  // the name encoded so that it can only name a file inside the folder
  // (letters, digits and "@._+-" stay; any other byte becomes %XX).
  static std::string storeFileName(std::string const& accountName);

  // Blocks until the sign-in attempt is over; true when it succeeded.
  bool connectSync(std::string const& accountName, std::string const& cookieDocument);
  // After connectSync: its sign-in ended as another account than the one
  // whose stored library the session shows, and waits for takeSignIn;
  // nothing else follows on this session.
  bool signedInAsAnotherAccount() const;
  // Goes on with the sign-in that the earlier session set aside, as
  // connectSync goes on after its own; false when there is none. Blocks
  // until the categories are set up.
  bool takeSignIn(GooglePlaySessionImpl& earlier);
  // Without the service: sets up the categories and shows what the store of
  // the account holds (the library and its playlists), as a start before
  // the sign-in does. Blocks until shown; sends nothing. The sign-in that
  // follows keeps the library list and refreshes it.
  void showStoredLibrary(std::string const& accountName);
  // Drops the results of a connect that is no longer wanted: after this no
  // cookies are written and no store is opened or loaded. Waits for a
  // keychain write under way.
  void cancel();
  bool isCancelled() const { return _cancelled; }
  // For a session taken away: cancels it, then writes what waits and
  // releases the account's store, so that the next session can open it
  // whoever still holds this one, its lists or its document. No request
  // leaves once it began; the one under way is answered (or given up on)
  // and its answer reaches the store first. Blocks until the store's
  // executor has run the close; not on the main thread.
  void closeStore();

  // ISession
  // Calls for one session come from one caller at a time.
  std::vector<SongEntry> search(std::string const& query, std::string& token) override;
  boost::shared_ptr<IPlaylist> libraryPlaylist() override;
  void refresh() override;
  void addAllAccessToLibrary(std::vector<boost::shared_ptr<ISong>> const& songs) override;
  boost::shared_ptr<IPlaybackData> playbackData(ISong const& song) override;
  std::vector<PlaylistCategory> categories() override;
  boost::shared_ptr<Gui::IPaintable> songIcon(boost::shared_ptr<ISong> const& song) override;
  boost::shared_ptr<Gui::IPaintable> playlistIcon(
      boost::shared_ptr<IPlaylist> const& playlist) override;
  // PlaylistSession
  std::vector<boost::shared_ptr<IPlaylist>> userPlaylists() override;
  void createUserPlaylist(std::vector<boost::shared_ptr<ISong>> const& songs,
                          std::string const& name) override;
  // SongManipulationSession
  void modifySongs(std::vector<std::string> const& songIds,
                   std::map<std::string, std::string> const& stringValues,
                   std::map<std::string, unsigned long long> const& numberValues) override;
  std::vector<SongEntry> addSongsToPlaylist(
      std::string const& playlistId,
      std::vector<boost::shared_ptr<ISong>> const& songs) override;
  void removePlaylist(boost::shared_ptr<IPlaylist> const& playlist) override;
  bool deleteSongs(std::vector<std::string> const& entryIds,
                   std::vector<std::string> const& songIds,
                   std::string const& listId) override;
  bool moveEntries(std::string const& playlistId, std::vector<SongEntry> const& moved,
                   SongEntry const& after, SongEntry const& before) override;
  void renamePlaylist(std::string const& name, std::string const& playlistId,
                      std::string const& previousName) override;
  // Into the account's journal, then sent in turn.
  void recordPlaylistEdit(JournalEntry const& edit,
                          boost::shared_ptr<ModifiablePlaylist> const& playlist) override;
  std::vector<JournalEntry> waitingPlaylistEdits(std::string const& playlistId) override;
  // The sidebar's playlists sort again.
  void playlistNameShown() override;
  // GooglePlaySession
  void removeFromLibrary(std::vector<SongEntry> const& entries) override;
  Base::IExecutor& requestExecutor() override { return _requestExecutor; }
  boost::shared_ptr<IPlaylist> createRadio(boost::shared_ptr<ISong> const& song,
                                           std::string const& kind) override;
  std::vector<SongEntry> sharedPlaylistSongs(std::string const& token) override;
  std::vector<SongEntry> thumbsUpSongs() override;
  std::vector<SongEntry> radioSongs(std::string const& stationId) override;
  void removeRadio(GooglePlayRadio const& station) override;
  // "I'm Feeling Lucky", then the service's stations; blocks.
  std::vector<boost::shared_ptr<IPlaylist>> loadRadios();
  // Replaces the radio category by loadRadios; fires categoriesChanged.
  void reloadRadios();
  boost::shared_ptr<Json::Value> loadRadio();
  boost::shared_ptr<Json::Value> createStation(std::string const& seedId,
                                               std::string const& name, int seedType);
  void deleteStation(std::string const& stationId);
  boost::shared_ptr<Json::Value> fetchRadioFeed(std::string const& stationId);

  // One batch of the search the token continues (an empty token starts a
  // new one and receives its token); at most one request.
  std::vector<SongEntry> searchBatch(std::string const& query, std::string& token,
                                     bool& noMore);
  static void markRelevance(std::vector<SongEntry> const& batch, std::int32_t number);
  bool isAlbumQueued(boost::shared_ptr<IAlbum> const& album) const;
  boost::shared_ptr<Json::Value> serverSearch(std::string const& text);
  boost::shared_ptr<Json::Value> fetchArtist(std::string const& artist);
  boost::shared_ptr<Json::Value> fetchAlbum(std::string const& album);

  // One service request each, sent and awaited on the calling thread. The
  // answers are never empty pointers but null values on failure, except
  // addToPlaylist's, which is empty when the request failed.
  boost::shared_ptr<Json::Value> addSongsToLocker(std::vector<std::string> const& ids);
  bool deletePlaylist(std::string const& playlistId);
  bool modifyEntries(std::vector<std::string> const& songIds,
                     std::map<std::string, std::string> const& stringValues,
                     std::map<std::string, unsigned long long> const& numberValues);
  boost::shared_ptr<Json::Value> addToPlaylist(std::string const& playlistId,
                                               std::vector<std::string> const& songIds);
  boost::shared_ptr<Json::Value> createPlaylist(std::vector<std::string> const& songIds,
                                                std::string const& name);
  bool changePlaylistOrder(std::string const& playlistId,
                           std::vector<std::string> const& songIds,
                           std::vector<std::string> const& entryIds,
                           std::string const& afterEntryId,
                           std::string const& beforeEntryId);
  boost::shared_ptr<Json::Value> loadSharedPlaylist(std::string const& token);
  boost::shared_ptr<Json::Value> getEphemThumbsUp();

  // Tests replace the converter of the answers.
  void setConceiverFactory(
      boost::shared_ptr<IConceiverFactory<GooglePlaySession>> const& factory) {
    _conceiverFactory = factory;
  }

  // Tests: runs on the sender's thread, under the showing lock, between
  // its look whether it may send and its taking of the journal's front
  // entry, so that a test can put a sign-out's close in between.
  void setBeforeTakingEntryForTests(boost::function<void()> const& hook);
  // Tests: runs on the sender's thread once a taken entry has left the
  // journal, before the answer's changes are shown and written (false),
  // and once they are written, before the entry's record leaves the store
  // (true), so that a test can end the process at either point.
  void setAnswerStoredForTests(boost::function<void(bool written)> const& hook);

  // The library playlist's stored song list; empty before setupCategories.
  boost::shared_ptr<StoredSongArray> librarySongs();
  // Fills the categories for the signed-in account (or the failed one).
  // Run again (the sign-in after the stored library showed), it keeps the
  // library and auto playlists it made.
  void setupCategories();
  // Republishes the "Playlists" category from the playlist table, then
  // fires categoriesChanged; the work runs on the table's executor.
  void playlistsChanged();
  // Opens the store and, when it opened, refreshes on the calling thread.
  void openStore();
  // Request executor: opens the document on the path; when it does not
  // open, shows why instead of the library (the document tries again while
  // the cause may pass, and storeOpenRetried goes on from there). False
  // when it did not open.
  bool openDocument(std::string const& path);
  // Request executor: the message for the document's open failure.
  void showStoreFailure();
  // Request executor: a retry of the document opened the store, or found
  // another cause; takes the message away and shows the library.
  void storeOpenRetried();
  // Request executor: the stored library shown before the sign-in.
  void showStoreBeforeSignIn();
  // The account's store file in the application's data folder.
  std::string storePath();
  void refreshSync();
  // What a start shows: the stored library and playlists with every
  // waiting edit of the journal on them (showStoredPlaylists).
  void loadFromCache();
  // Each true when the service's answer arrived whole (false: the request
  // failed or timed out, and what is shown stays).
  bool fetchLibrary();
  // fetched, when given, receives the rows of the answer as they came.
  bool fetchPlaylists(std::vector<PlaylistRow>* fetched = nullptr);
  // The edits the service has not answered yet: the account's journal
  // once its store is open, until then one of this session alone.
  boost::shared_ptr<EditJournal> journal() const;
  // Request executor: sends the journal's entries in order until it is
  // empty (true) or one gets no answer, or sending may not go on (false:
  // tried again later; see maySend). Then, after an outage or a refusal,
  // fetches what may differ from the service.
  bool sendJournal();
  // The session's notes beside the library; they end with the session
  // (cancel). Each note goes through one of the functions below, which
  // may be called on any thread.
  SessionNotes& notes() { return _notes; }
  // The service cannot be reached (false) or answers again (true).
  void noteServiceReachable(bool reachable);
  // The last refresh got the playlists and radios (true) or not.
  void noteRefreshComplete(bool complete);
  // Song edits wait for the service (true) or have all been taken.
  void noteSongEditsWaiting(bool waiting);
  // Shows or takes back the note that the store refuses writes, as it is
  // now.
  void noteStoreWrites();
  // The edits the service did not take, as one text; empty: none (any more).
  void noteEditsNotTaken(std::string const& text);
  // A new playlist (its name and songs' ids as key) asked for again while
  // it is being made, in text. An empty text, once it is made or given up,
  // removes the note when it is still about that playlist.
  void notePlaylistBeingMade(std::string const& key, std::string const& text);
  std::string userName() const;
  // The store of the account signed in, or of the stored library shown
  // before the sign-in.
  boost::shared_ptr<Base::Document> document() const;
  boost::shared_ptr<GoogleMusicProtocol> const& protocol() const { return _protocol; }
  // The table's executor, so tests can wait for republishing.
  Base::IExecutor& dataExecutor() { return _dataExecutor; }

  // Stores the song objects for the playlist and hands it their entries
  // (library_song_record.h says what is read of them).
  std::vector<SongEntry> songsFromJson(Json::Value const& songs,
                                       boost::shared_ptr<IPlaylist> const& playlist);
  // The same for song objects already read.
  std::vector<SongEntry> songsFromRecords(std::vector<LibrarySongRecord> const& records,
                                          boost::shared_ptr<IPlaylist> const& playlist);
  void fillPlaylistFromStore(boost::shared_ptr<IPlaylist> const& playlist,
                             Base::Document::Objects const& records);
  // Reads the playlist's stored songs (the library's for "all") and hands
  // them to it. The songs of each part read are made at once and their
  // keys queued for the background, so that they are ready soon after the
  // playlist fills rather than only started then.
  void loadPlaylistFromStore(boost::shared_ptr<IPlaylist> const& playlist,
                             std::string const& playlistId);

 private:
  // Appends the entries of stored song records (own playlists' entry ids
  // from "playlistEntryId").
  void appendStoredEntries(Base::Document::Objects const& records, bool own,
                           std::vector<SongEntry>& entries);
  static bool isOwnPlaylist(boost::shared_ptr<IPlaylist> const& playlist);
  // Sets up the categories and, when signed in, queues what follows a
  // sign-in (connectSync).
  void goOnSignedIn(bool signedIn);
  // Request executor: the note for edits the service has not taken, which
  // says whether they outlive a quit (only in the open store).
  int songEditsWaitingMessage() const;
  // Makes the "Auto Playlists" category's lists over the library.
  void setupAutoPlaylists(boost::shared_ptr<GooglePlaySessionImpl> const& self);
  friend class Base::SharedFromThis<GooglePlaySessionImpl>;
  explicit GooglePlaySessionImpl(boost::shared_ptr<IApp> const& app);

  boost::shared_ptr<GooglePlaySessionImpl> self();
  std::vector<SongEntry> conceivedSongs(Json::Value const& answer, int kind);
  // The main-thread step of a playlist the service made that was not
  // shown before: into the table and the sidebar.
  void registerPlaylist(boost::shared_ptr<ModifiablePlaylist> const& playlist);
  // Hands the entries to the playlist: the library's without those whose
  // removal waits, an own playlist's as what the service gave.
  void handEntries(boost::shared_ptr<IPlaylist> const& playlist, std::vector<SongEntry> entries);
  // The service did not answer: try again later (see recover).
  void scheduleRecovery();
  // Request executor: sends the journal, then fetches what edits may have
  // left out of step; schedules itself again while the service does not
  // answer.
  void recover();
  // Appends the edit to the journal and queues the sending.
  void recordEdit(JournalEntry const& edit);
  void queueSending();
  // The account's journal takes over the session's (request executor,
  // the store open); and lets go of it when that store closes: the edits
  // of one account go to no other.
  void attachEdits();
  // The waiting edits of the account's other stores, whose folder names
  // differ from the open store's only in letter case (earlier versions
  // named the folder as the address was typed), join the journal.
  void adoptEditsOfOtherCaseStores(EditJournal& journal);
  void detachEdits(boost::shared_ptr<Base::Document> const& document);
  // The one gate of sending: an entry goes out only from a session not
  // taken away (the one that holds the account's journal), under a live
  // sign-in (not before it, nor during a renewal or after one that failed)
  // of the journal's own account. Otherwise it waits; the sign-in's first
  // refresh and the retries send it once the gate opens.
  bool maySend(EditJournal const& journal) const;
  boost::function<void()> beforeTakingEntryHook();
  boost::function<void(bool)> answerStoredHook();
  // The service took the entry: it leaves the journal, what the answer
  // changes is shown and written to the store, and only then its record
  // leaves the store.
  void settleTaken(EditJournal& journal, JournalEntry const& entry,
                   std::map<std::string, std::string> const& given);
  // Takes _showingMutex into showing, then looks whether the session was
  // taken away meanwhile: false when it was. The lock is held either way.
  bool lockShowing(boost::unique_lock<boost::mutex>& showing);
  // Request executor: one entry's request, and what follows from the
  // answer for what the window shows.
  EditOutcome sendEntry(JournalEntry const& entry, boost::shared_ptr<Json::Value>& answer);
  // The journal is the entry's own (a sign-out may have given the session
  // another meanwhile).
  // given: the ids the service gave the entry's stand-ins (idsGiven).
  void entryTaken(EditJournal& journal, JournalEntry const& entry,
                  std::map<std::string, std::string> const& given);
  // A new playlist's or songs added's stand-ins and the ids the answer
  // gives them (empty ids where it gives none); nothing for other kinds.
  std::map<std::string, std::string> idsGiven(JournalEntry const& entry,
                                              boost::shared_ptr<Json::Value> const& answer);
  void entryRefused(EditJournal& journal, JournalEntry const& entry);
  // The stand-in ids the front entry names whose edits left the journal
  // without the service giving ids for them: dropped from the entry (true:
  // the journal changed, read the front again), or the whole entry when it
  // is about such a playlist or is left naming no entry (settled so).
  // Under lockShowing, like every settling.
  bool dropUnknownStandIns(EditJournal& journal, JournalEntry const& entry);
  // Writes what a settled entry changed in the journal to the store.
  void keepSettled();
  // The new playlist shown under its stand-in id leaves the window and the
  // store, and later edits drop its stand-ins (refused, or made in a form
  // this run cannot tell).
  void dropWaitingPlaylist(EditJournal& journal, JournalEntry const& create);
  // The entry's own stand-ins (a new playlist's, songs added) get no id:
  // the entries after it drop them.
  void dropStandIns(EditJournal& journal, JournalEntry const& entry);
  // The stand-ins of new playlists whose creation left the journal (made
  // under another id, or not at all) leave the table (and the deleted
  // ones), their records the store; whether any did. Only once the entry
  // is settled, on the request executor, so that no answer is half shown.
  bool forgetUnmadePlaylists(EditJournal const& journal);
  // The stored playlists as a start shows them, with the journal's
  // waiting edits on them (the one rule, see google_play_session_shown.cc).
  void showStoredPlaylists();
  // The deletion of the playlist left the journal: taken, the playlist
  // kept aside leaves with its record (the record of that id all the
  // same when none is kept); refused, it is shown again.
  void deletionSettled(EditJournal& journal, std::string const& playlistId, bool taken);
  // The songs as entries under the ids given for the entry's stand-ins;
  // none unless every song has one.
  static std::vector<SongEntry> entriesGiven(JournalEntry const& entry,
                                             std::vector<boost::shared_ptr<ISong>> const& songs,
                                             std::map<std::string, std::string> const& given);
  // The library's songs of the ids, none for an id it does not hold.
  std::vector<boost::shared_ptr<ISong>> librarySongsOf(std::vector<std::string> const& ids);
  // For a new playlist or songs added: the member of the entry that holds
  // what the playlists held when its request first went (the playlists'
  // ids, or the playlist's entry ids), and that value now.
  static constexpr char const* kSentOver = "sentOver";
  Json::Value sentOver(JournalEntry const& entry);
  // For a new playlist or songs added, sent before and not settled:
  // whether the service applied it after all, from a fetch of the
  // playlists against what they held when it went; none when the fetch got
  // no answer.
  // given receives the ids the service gave the entry's stand-ins.
  boost::optional<bool> appliedMeanwhile(JournalEntry const& entry,
                                         std::map<std::string, std::string>& given);
  // Another session of the account settled an entry late: fetch what it
  // changed, and name it when the service refused it.
  void settledElsewhere(JournalEntry const& entry, bool taken);
  // The session's own playlist of that id, also one deleted but not yet
  // taken; none when unknown.
  boost::shared_ptr<ModifiablePlaylist> ownPlaylist(std::string const& id);
  // The songs of the ids: the edit's own when it has them, else those of
  // the library; none when one is unknown.
  std::vector<boost::shared_ptr<ISong>> songsOfEdit(JournalEntry const& entry);
  // A playlist the service made for the entry: stored, filled and shown.
  // The one shown under its stand-in id becomes it.
  void showCreatedPlaylist(EditJournal& journal, JournalEntry const& entry,
                           std::string const& id,
                           std::map<std::string, std::string> const& given);
  // Loads the values of the waiting song edits over what the service gave.
  void applyWaitingSongFields(std::vector<boost::shared_ptr<ModifiableSong>> const& songs);
  // The waiting song edits by song id, in the order made: read from the
  // journal once, applied to songs made later without its lock (inside a
  // store's fetch, whose executor a journal's write waits for).
  typedef std::unordered_map<std::string, std::vector<JournalEntry>> SongFieldEdits;
  SongFieldEdits waitingSongFields();
  static void applySongFields(SongFieldEdits const& edits,
                              std::vector<boost::shared_ptr<ModifiableSong>> const& songs);
  // Writes an edit's fields into the songs of every list of the session
  // holding the edited songs.
  void showSongFieldsInEveryList(std::vector<std::string> const& songIds,
                                 std::map<std::string, std::string> const& stringValues,
                                 std::map<std::string, unsigned long long> const& numberValues);
  // Takes the library's entries whose removal waits out of the entries.
  void dropWaitingLibraryRemovals(std::vector<SongEntry>& entries);
  // The key of the being-made note of a new playlist: its name and songs.
  static std::string creationKey(JournalEntry const& entry);
  // Names a refused edit in the notes, once.
  void nameRefusal(std::string const& what);
  // Publishes busy: a refresh runs, or an edit whose result the window
  // waits for (a new playlist, songs added) is under way.
  void setRefreshing(bool refreshing);
  void editUnderWay(int change);
  void publishBusy();
  // A new stored song of the list listId ("" for none) for one entry,
  // filed as every list's songs are: by list and song id; a song already in
  // seen (the list's songs so far, to which it is added) gets a record named
  // after its entry. None when the store is not open.
  boost::shared_ptr<ModifiableSong> storeListSong(std::string const& songId,
                                                  std::string const& entryId,
                                                  std::string const& matchedKey,
                                                  std::string const& listId,
                                                  std::unordered_set<std::string>& seen);
  // Entries the user just added to the own playlist playlistId (whose
  // entries so far are present), as songs stored under it: filed as a
  // fetch files them, so the next start shows them before the service
  // answers and the next fetch finds the same records. Entries without a
  // song stay as they are. Only on _dataExecutor.
  std::vector<SongEntry> storeAddedEntries(std::string const& playlistId,
                                           std::vector<SongEntry> const& present,
                                           std::vector<SongEntry> const& added);

  // Only on _dataExecutor.
  PlaylistTable _playlists;
  Base::SerialExecutor _dataExecutor;
  boost::shared_ptr<SongGoogleLibraryPlaylist> _libraryPlaylist;
  Base::EntityDescription _songEntity;
  Base::EntityDescription _playlistEntity;
  // The session's one store document; read elsewhere through document().
  boost::shared_ptr<Base::Document> _document;
  mutable boost::mutex _documentMutex;
  // Request executor only: the store file of the account whose library and
  // edits the session holds ("" before any), and whether its library has
  // been shown since the last fetch.
  std::string _storeAccount;
  bool _storedLibraryShown = false;
  // Request executor only: the sign-in has asked for the store (a store
  // opened later is refreshed, not only shown).
  bool _storeOpenedSignedIn = false;
  // A message says why the store did not open (set on the request
  // executor, taken back by a sign-out too).
  std::atomic<bool> _storeFailureShown{false};
  boost::shared_ptr<IConceiverFactory<GooglePlaySession>> _conceiverFactory;

  // The one search of the session; read and written by its one caller.
  std::string _searchToken;
  std::deque<boost::shared_ptr<IArtist>> _searchArtists;
  std::deque<boost::shared_ptr<IAlbum>> _searchAlbums;
  std::int32_t _searchBatch = 0;
  Base::SerialExecutor _requestExecutor;

  boost::mutex _cacheMutex;
  boost::condition_variable _cacheCondition;
  bool _cacheLoaded = false;
  boost::shared_ptr<GoogleMusicProtocol> _protocol;

  mutable boost::mutex _journalMutex;
  boost::shared_ptr<EditJournal> _journal;
  SessionNotes _notes;
  // The playlist the being-made note is about (guarded by _editStateMutex).
  std::string _beingMadeNoted;
  // The first refresh has said whether song edits kept from before wait
  // (request executor only).
  bool _keptSongEditsNoted = false;
  ServiceRetry _retry;
  // Deleted playlists whose deletion waits, by id (_dataExecutor only).
  PlaylistTable _deletedPlaylists;
  // Requests went unanswered since the journal last emptied: once it does,
  // window and service are compared by a fetch.
  std::atomic<bool> _outageSinceEmpty{false};
  std::atomic<bool> _editsWaitingShown{false};
  // An answer taken could not be shown as it came: a fetch follows the
  // sending.
  std::atomic<bool> _checkAfterSending{false};
  // What an edit not taken may have left unlike the service's: fetched
  // once it answers.
  std::atomic<bool> _playlistsOutOfStep{false};
  std::atomic<bool> _libraryOutOfStep{false};
  // The last refresh ended without the playlists and said so (request
  // executor only).
  bool _refreshIncompleteTold = false;
  boost::mutex _editStateMutex;
  bool _refreshing = false;
  int _editsUnderWay = 0;
  // The edits the service refused since the last refresh, named.
  std::vector<std::string> _editsNotTaken;

  // Held by the sender (lockShowing) from its look at _cancelled until the
  // store holds what an answer changed, what an entry settled without a
  // request changed, or that a request that must not go twice is going;
  // closeStore waits for it.
  boost::mutex _showingMutex;
  // A sign-in of another account than the stored library's, for the
  // session that takes it (guarded by _asideMutex).
  mutable boost::mutex _asideMutex;
  boost::shared_ptr<GoogleMusicConnection> _signInAside;
  boost::mutex _testHookMutex;
  boost::function<void()> _beforeTakingEntry;
  boost::function<void(bool)> _answerStored;
  // Held while the keychain is written, so cancel waits for it.
  boost::mutex _cancelMutex;
  std::atomic<bool> _cancelled{false};
};

}  // namespace Tulk

#endif  // TULK_CORE_GOOGLEPLAY_GOOGLE_PLAY_SESSION_IMPL_H_

// The concrete session of one Google Play Music account: the account's
// request protocol, its object store ("googlemusic-<account>.db" in the
// application's data folder), its sidebar categories and its user
// playlists.
//
// connectSync signs in (blocking), sets up the categories and, on success,
// queues on the request executor: the keychain write of the cookies, the
// connected event, the store opening and the first refresh. Every refresh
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

#include <boost/shared_ptr.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

#include "core/base/serial_executor.h"
#include "core/googleplay/google_play_session.h"
#include "core/googleplay/i_conceiver.h"
#include "core/googleplay/library_song_record.h"
#include "core/googleplay/pending_song_edits.h"
#include "core/googleplay/service_retry.h"
#include "core/store/document.h"
#include "core/store/entity_description.h"

namespace Tulk {

class GoogleMusicProtocol;
class ModifiablePlaylist;
class ModifiableSong;
class SongGoogleLibraryPlaylist;
class StoredSongArray;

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
  // whoever still holds this one, its lists or its document. Blocks until
  // the store's executor has run the close; not on the main thread.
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
  // Shows the edits not taken since the last refresh, this one last, and
  // fetches the playlists once the service answers again.
  void reportEditNotTaken(std::string const& what) override;
  // GooglePlaySession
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
  // The account's store file in the application's data folder.
  std::string storePath();
  void refreshSync();
  void loadFromCache();
  // Each true when the service's answer arrived whole (false: the request
  // failed or timed out, and what is shown stays).
  bool fetchLibrary();
  bool fetchPlaylists();
  // Song edits not taken yet (kept in the store).
  PendingSongEdits& pendingSongEdits() { return _pendingSongEdits; }
  // Request executor: sends every song edit waiting in one request; true
  // when the service took it (or nothing waited). A call with nothing
  // waiting sends only when sendEmpty is set.
  bool sendPendingSongEdits(bool sendEmpty = false);
  std::string userName() const;
  boost::shared_ptr<Base::Document> const& document() const { return _document; }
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
  // Makes the "Auto Playlists" category's lists over the library.
  void setupAutoPlaylists(boost::shared_ptr<GooglePlaySessionImpl> const& self);
  friend class Base::SharedFromThis<GooglePlaySessionImpl>;
  explicit GooglePlaySessionImpl(boost::shared_ptr<IApp> const& app);

  typedef std::unordered_map<std::string, boost::shared_ptr<IPlaylist>> PlaylistTable;

  boost::shared_ptr<GooglePlaySessionImpl> self();
  std::vector<SongEntry> conceivedSongs(Json::Value const& answer, int kind);
  // The main-thread step of createUserPlaylist.
  void registerPlaylist(boost::shared_ptr<ModifiablePlaylist> const& playlist);
  // The service did not answer: try again later (see recover).
  void scheduleRecovery();
  // Request executor: sends the song edits waiting, then fetches what
  // edits not taken may have left out of step; schedules itself again
  // while the service does not answer.
  void recover();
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
  boost::shared_ptr<Base::Document> _document;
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

  PendingSongEdits _pendingSongEdits;
  ServiceRetry _retry;
  // What an edit not taken may have left unlike the service's: fetched
  // once it answers.
  std::atomic<bool> _playlistsOutOfStep{false};
  std::atomic<bool> _libraryOutOfStep{false};
  // The last refresh ended without the playlists and said so (request
  // executor only).
  bool _refreshIncompleteTold = false;
  std::atomic<bool> _songEditsWaitingShown{false};
  boost::mutex _editStateMutex;
  bool _refreshing = false;
  int _editsUnderWay = 0;
  // The new playlists whose "createplaylist" waits, each as its name and
  // its songs' ids.
  std::set<std::string> _creating;
  std::vector<std::string> _editsNotTaken;

  // Held while the keychain is written, so cancel waits for it.
  boost::mutex _cancelMutex;
  std::atomic<bool> _cancelled{false};
};

}  // namespace Tulk

#endif  // TULK_CORE_GOOGLEPLAY_GOOGLE_PLAY_SESSION_IMPL_H_

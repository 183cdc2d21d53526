#include "core/googleplay/google_play_session_impl.h"

#include "core/contracts/message_codes.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <unordered_set>

#include <boost/make_shared.hpp>
#include <boost/thread/locks.hpp>

#include "core/base/json_parser.h"
#include "core/contracts/i_app.h"
#include "core/contracts/i_keychain.h"
#include "core/contracts/named_image.h"
#include "core/base/shared_from_this.h"
#include "core/googleplay/google_music_protocol.h"
#include "core/googleplay/google_play_conceiver.h"
#include "core/googleplay/google_play_thumbs_playlist.h"
#include "core/googleplay/playlist_row.h"
#include "core/model/account_name.h"
#include "core/model/all_access_playlist.h"
#include "core/model/library_schema.h"
#include "core/model/modifiable_playlist.h"
#include "core/model/modifiable_song.h"
#include "core/model/music_sort.h"
#include "core/model/predicate_playlist.h"
#include "core/model/song_keys.h"
#include "core/model/stored_entry_records.h"
#include "core/googleplay/remote_google_playlist.h"
#include "core/googleplay/song_google_library_playlist.h"
#include "core/googleplay/waiting_playlist_edits.h"
#include "core/model/union_playlist.h"
#include "core/store/folder_entry.h"
#include "core/store/managed_object_model.h"

namespace Tulk {

namespace {

std::string const kLibraryId = "all";
// Stored songs read per part: each part's keys are made in the background
// while the next parts are read.
std::size_t const kStoredSongsPerPart = 2048;

}  // namespace

std::string const GooglePlaySessionImpl::kKeychainItemName =
    "com.corvel.tulk.account.googlemusic-cookies";

GooglePlaySessionImpl::GooglePlaySessionImpl(boost::shared_ptr<IApp> const& app)
    : GooglePlaySession(app),
      _songEntity(songEntityDescription()),
      _playlistEntity(playlistEntityDescription()),
      _document(Base::Document::create(
          Base::ManagedObjectModel({songEntityDescription(), playlistEntityDescription(),
                                    EditJournal::entity(),
                                    EditJournal::legacySongEditEntity()}))),
      _conceiverFactory(
          boost::make_shared<ConceiverFactory<GooglePlayConceiver, GooglePlaySession>>()),
      _journal(EditJournal::unattached()),
      _notes(app) {
  _categories.push_back(PlaylistCategory("All", 2, true));
  _categories.push_back(PlaylistCategory("Playlists", 5, false));
  _categories.push_back(PlaylistCategory("Radio", 1, false));
  _categories.push_back(PlaylistCategory("Auto Playlists", 6, false));
}

GooglePlaySessionImpl::~GooglePlaySessionImpl() {}

boost::shared_ptr<GooglePlaySessionImpl> GooglePlaySessionImpl::create(
    boost::shared_ptr<IApp> const& app) {
  boost::shared_ptr<GooglePlaySessionImpl> session =
      Base::SharedFromThis<GooglePlaySessionImpl>(app).get();
  session->_protocol = boost::make_shared<GoogleMusicProtocol>(
      boost::weak_ptr<GooglePlaySession>(session));
  return session;
}

std::string GooglePlaySessionImpl::storeFileName(std::string const& accountName) {
  std::string encoded;
  for (unsigned char c : accountName) {
    if (std::isalnum(c) || c == '@' || c == '.' || c == '_' || c == '+' || c == '-') {
      encoded.push_back(static_cast<char>(c));
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      encoded += escaped;
    }
  }
  return "googlemusic-" + encoded + ".db";
}

std::string GooglePlaySessionImpl::userName() const { return _protocol->userName(); }

bool GooglePlaySessionImpl::connectSync(std::string const& accountName,
                                        std::string const& cookieDocument) {
  bool outcome = false;
  _requestExecutor.addTaskAndWait([&] {
    Json::Value cookies;
    if (Base::parseJson(cookieDocument, &cookies)) _protocol->setUserName(accountName);
    outcome = _protocol->login(cookies);
    // Set aside before any request queued meanwhile could go out under it.
    if (outcome && !_storeAccount.empty() &&
        accountKey(_storeAccount) != accountKey(storeFileName(userName()))) {
      boost::shared_ptr<GoogleMusicConnection> const aside = GoogleMusicConnection::create();
      _protocol->connection()->handOverSignIn(*aside);
      boost::lock_guard<boost::mutex> lock(_asideMutex);
      _signInAside = aside;
    }
  });
  if (signedInAsAnotherAccount()) return true;
  goOnSignedIn(outcome);
  return outcome;
}

bool GooglePlaySessionImpl::signedInAsAnotherAccount() const {
  boost::lock_guard<boost::mutex> lock(_asideMutex);
  return bool(_signInAside);
}

bool GooglePlaySessionImpl::takeSignIn(GooglePlaySessionImpl& earlier) {
  boost::shared_ptr<GoogleMusicConnection> aside;
  {
    boost::lock_guard<boost::mutex> lock(earlier._asideMutex);
    aside.swap(earlier._signInAside);
  }
  if (!aside) return false;
  bool const allAccess = earlier.isAllAccess();
  _requestExecutor.addTaskAndWait([&] {
    aside->handOverSignIn(*_protocol->connection());
    setAllAccess(allAccess);
  });
  goOnSignedIn(true);
  return true;
}

void GooglePlaySessionImpl::goOnSignedIn(bool signedIn) {
  boost::shared_ptr<GooglePlaySessionImpl> const self = this->self();
  setupCategories();
  if (!signedIn) return;
  _requestExecutor.addTask([self] {
    {
      boost::lock_guard<boost::mutex> lock(self->_cancelMutex);
      if (self->_cancelled) return;
      boost::shared_ptr<IApp> app = IApp::instance();
      if (app && app->keychain())
        app->keychain()->save(kKeychainItemName, self->_protocol->userName(),
                              writeCookieDocument(self->_protocol->cookies()));
    }
    self->_connected.signal();
    self->openStore();
  });
}

void GooglePlaySessionImpl::showStoredLibrary(std::string const& accountName) {
  boost::shared_ptr<GooglePlaySessionImpl> self =
      boost::static_pointer_cast<GooglePlaySessionImpl>(shared_from_this());
  _requestExecutor.addTaskAndWait([self, accountName] {
    if (!self->_cancelled) self->_protocol->setUserName(accountName);
  });
  setupCategories();
  _requestExecutor.addTaskAndWait([self] {
    if (self->_cancelled) return;
    // Edits made from now on are this account's, whether its store opens
    // or not.
    self->_storeAccount = storeFileName(self->userName());
    if (!self->openDocument(self->storePath())) return;
    self->showStoreBeforeSignIn();
  });
}

void GooglePlaySessionImpl::showStoreBeforeSignIn() {
  // Edits made before the service answers wait in the store too.
  attachEdits();
  loadFromCache();
  // The first refresh need not read it again.
  _storedLibraryShown = true;
}

bool GooglePlaySessionImpl::openDocument(std::string const& path) {
  boost::weak_ptr<GooglePlaySessionImpl> const weak = self();
  // Set before the open: the document's retries may open it as soon as
  // this open has failed.
  _document->setOpenListener([weak](Base::OpenFailure) {
    if (boost::shared_ptr<GooglePlaySessionImpl> const session = weak.lock())
      session->_requestExecutor.addTask([session] { session->storeOpenRetried(); });
  });
  _document->open(path);
  if (!_document->isOpen()) {
    showStoreFailure();
    return false;
  }
  if (_storeFailureShown.exchange(false) && app()) app()->showMessage(kStoreOpenedMessage);
  return true;
}

void GooglePlaySessionImpl::showStoreFailure() {
  int code = kStoreUnavailableMessage;
  switch (_document->openFailure()) {
    case Base::OpenFailure::kHeld:
      code = kStoreHeldMessage;
      break;
    case Base::OpenFailure::kDiskFull:
      code = kStoreDiskFullMessage;
      break;
    case Base::OpenFailure::kNotWritable:
      code = kStoreNotWritableMessage;
      break;
    default:
      break;
  }
  // Under the lock that a sign-out's cancel takes: shown before it, the
  // message is taken back by its close; after it, never shown.
  boost::lock_guard<boost::mutex> lock(_cancelMutex);
  if (_cancelled) return;
  _storeFailureShown = true;
  // Never a silent empty library: the user sees why there is none.
  if (app()) app()->showMessage(code);
}

void GooglePlaySessionImpl::storeOpenRetried() {
  if (_cancelled || !_storeFailureShown) return;
  if (!_document->isOpen()) {
    showStoreFailure();  // another cause now
    return;
  }
  _storeFailureShown = false;
  if (app()) app()->showMessage(kStoreOpenedMessage);
  // What the start or the sign-in would have done had it opened then.
  if (!_storeOpenedSignedIn) {
    showStoreBeforeSignIn();
    return;
  }
  attachEdits();
  refreshSync();
}

int GooglePlaySessionImpl::songEditsWaitingMessage() const {
  return journal()->isKept() ? kSongEditsWaitingMessage : kSongEditsWaitingUnkeptMessage;
}

std::string GooglePlaySessionImpl::storePath() {
  std::string folder;
  if (app()) folder = app()->dataDirectory();
  // The account's store keeps the name it was first written under, however
  // the address is typed later.
  std::string const name = Base::folderEntryInAnyCase(folder, storeFileName(userName()));
  return app() ? folder + "/" + name : name;
}

void GooglePlaySessionImpl::adoptEditsOfOtherCaseStores(EditJournal& journal) {
  std::string const folder = app() ? app()->dataDirectory() : std::string();
  std::string const name = storeFileName(userName());
  std::string const open = Base::folderEntryInAnyCase(folder, name);
  for (std::string const& other : Base::folderEntriesInAnyCase(folder, name)) {
    if (other == open) continue;
    boost::shared_ptr<Base::Document> const store = Base::Document::create(document()->model());
    store->open(app() ? folder + "/" + other : other);
    journal.adoptStore(*store, other);
    store->close();
  }
}

// Every way a session is taken away (a sign-out, another account's
// session, a sign-in that failed) cancels it: its notes go with it, and
// an answer that comes late says nothing any more.
void GooglePlaySessionImpl::cancel() {
  boost::lock_guard<boost::mutex> lock(_cancelMutex);
  _cancelled = true;
  _retry.cancel();
  _notes.end();
  // A renewal waiting on its page would hold a request of this session,
  // and with it the store, until someone completed a page meant for a
  // session that is gone.
  if (_protocol && _protocol->connection()) _protocol->connection()->abandonSignIn();
}

void GooglePlaySessionImpl::setBeforeTakingEntryForTests(boost::function<void()> const& hook) {
  boost::lock_guard<boost::mutex> lock(_testHookMutex);
  _beforeTakingEntry = hook;
}

void GooglePlaySessionImpl::setAnswerStoredForTests(boost::function<void(bool)> const& hook) {
  boost::lock_guard<boost::mutex> lock(_testHookMutex);
  _answerStored = hook;
}

boost::function<void(bool)> GooglePlaySessionImpl::answerStoredHook() {
  boost::lock_guard<boost::mutex> lock(_testHookMutex);
  return _answerStored;
}

boost::function<void()> GooglePlaySessionImpl::beforeTakingEntryHook() {
  boost::lock_guard<boost::mutex> lock(_testHookMutex);
  return _beforeTakingEntry;
}

void GooglePlaySessionImpl::noteServiceReachable(bool reachable) {
  _notes.show(kServiceUnreachableMessage,
              reachable ? std::string() : noteText(kServiceUnreachableMessage));
  // Edits kept from before this start wait for the service too; the
  // sending that empties the journal takes the note back.
  if (!reachable && !journal()->empty() && !_editsWaitingShown.exchange(true))
    noteSongEditsWaiting(true);
}

void GooglePlaySessionImpl::noteRefreshComplete(bool complete) {
  _notes.show(kRefreshIncompleteMessage,
              complete ? std::string() : noteText(kRefreshIncompleteMessage));
}

void GooglePlaySessionImpl::noteSongEditsWaiting(bool waiting) {
  _notes.show(kSongEditsWaitingMessage,
              waiting ? noteText(songEditsWaitingMessage()) : std::string());
}

void GooglePlaySessionImpl::noteStoreWrites() {
  boost::shared_ptr<Base::Document> const document = this->document();
  bool const refused = document && document->isOpen() && document->writesRefused();
  _notes.show(kStoreWritesRefusedNote, refused ? noteText(kStoreWritesRefusedNote) : std::string());
  // The waiting edits' note says whether they outlive a quit.
  if (_editsWaitingShown) noteSongEditsWaiting(true);
}

void GooglePlaySessionImpl::noteEditsNotTaken(std::string const& text) {
  _notes.show(kEditsNotTakenNote, text);
}

void GooglePlaySessionImpl::notePlaylistBeingMade(std::string const& key,
                                                  std::string const& text) {
  // Under the lock, so that the note and the playlist it names change
  // together.
  boost::lock_guard<boost::mutex> lock(_editStateMutex);
  if (text.empty() && _beingMadeNoted != key) return;  // about another playlist
  _beingMadeNoted = text.empty() ? std::string() : key;
  _notes.show(kPlaylistBeingMadeNote, text);
}

void GooglePlaySessionImpl::closeStore() {
  cancel();
  // The next account's library must not stay hidden behind it.
  if (_storeFailureShown.exchange(false) && app()) app()->showMessage(kStoreOpenedMessage);
  // A request under way is answered (or given up on) and its answer
  // settled in the store before that closes: taken, it is not sent again
  // by the account's next session, after a quit neither. The sender looks
  // whether the session was cancelled, and takes the journal's front
  // entry, under the showing lock: once it has been taken here, a sender
  // that looked before the cancel holds the journal (and is waited for
  // below) or looks again and sends nothing; a later one finds the session
  // cancelled and leaves its entry in the journal.
  { boost::lock_guard<boost::mutex> const showing(_showingMutex); }
  journal()->waitWhileSending(this);
  // The sender lets go of the journal before the showing lock: what it
  // shows of its answer is in the store once both are free.
  { boost::lock_guard<boost::mutex> const showing(_showingMutex); }
  // A deletion made before the sign-out enters the journal on the table's
  // executor: written to the store before it closes, not to a journal no
  // longer kept (and lost at a quit).
  _dataExecutor.addTaskAndWait([] {});
  boost::shared_ptr<Base::Document> const closing = document();
  detachEdits(closing);
  closing->close();
}

boost::shared_ptr<Base::Document> GooglePlaySessionImpl::document() const {
  boost::lock_guard<boost::mutex> lock(_documentMutex);
  return _document;
}

boost::shared_ptr<IPlaylist> GooglePlaySessionImpl::libraryPlaylist() {
  boost::lock_guard<boost::recursive_mutex> lock(_mutex);
  return _libraryPlaylist;
}

boost::shared_ptr<StoredSongArray> GooglePlaySessionImpl::librarySongs() {
  boost::shared_ptr<IPlaylist> library = libraryPlaylist();
  if (!library) return boost::shared_ptr<StoredSongArray>();
  return boost::static_pointer_cast<SongLibraryPlaylist>(library)->storedSongArray();
}

std::vector<PlaylistCategory> GooglePlaySessionImpl::categories() {
  boost::lock_guard<boost::recursive_mutex> lock(_mutex);
  return _categories;
}

std::vector<boost::shared_ptr<IPlaylist>> GooglePlaySessionImpl::userPlaylists() {
  boost::lock_guard<boost::recursive_mutex> lock(_mutex);
  auto category = PlaylistSession::categoryOfType(5);
  if (!category) return {};
  return category->playlists();
}

boost::shared_ptr<Gui::IPaintable> GooglePlaySessionImpl::songIcon(
    boost::shared_ptr<ISong> const&) {
  return boost::make_shared<Gui::NamedImage>("favicon-gplay");
}

boost::shared_ptr<Gui::IPaintable> GooglePlaySessionImpl::playlistIcon(
    boost::shared_ptr<IPlaylist> const&) {
  return boost::make_shared<Gui::NamedImage>("favicon-gplay");
}

void GooglePlaySessionImpl::setupCategories() {
  boost::shared_ptr<GooglePlaySessionImpl> self =
      boost::static_pointer_cast<GooglePlaySessionImpl>(shared_from_this());
  // A library shown from the store before the sign-in stays the same
  // list, so that what shows it keeps it.
  boost::shared_ptr<SongGoogleLibraryPlaylist> library;
  {
    boost::lock_guard<boost::recursive_mutex> lock(_mutex);
    library = _libraryPlaylist;
  }
  bool const libraryKept = bool(library);
  if (!library) library = SongGoogleLibraryPlaylist::create(self);
  bool autosKept = false;
  {
    boost::lock_guard<boost::recursive_mutex> lock(_mutex);
    auto all = PlaylistSession::categoryOfType(2);
    all->playlists().clear();
    auto radio = PlaylistSession::categoryOfType(1);
    if (_isAllAccess) {
      all->playlists().push_back(boost::make_shared<AllAccessPlaylist>(self));
      radio->setName("Radio");
    } else {
      radio->setName("Instant Mix");
    }
    _libraryPlaylist = library;
    all->playlists().push_back(library);
    // The auto playlists over a kept library stay too: the sidebar shows
    // the lists made first, and a change of the preferences must reach
    // those (Recently Added's choice).
    autosKept = libraryKept && !PlaylistSession::categoryOfType(6)->playlists().empty();
  }
  if (!autosKept) setupAutoPlaylists(self);
  playlistsChanged();
}

void GooglePlaySessionImpl::setupAutoPlaylists(
    boost::shared_ptr<GooglePlaySessionImpl> const& self) {
  boost::shared_ptr<StoredSongArray> songs = librarySongs();
  // "Thumbs Up": the library's songs rated 5 and the service's thumbs-up
  // list, which holds catalogue songs too.
  boost::shared_ptr<IPlaylist> const libraryThumbs = PredicatePlaylist::thumbsUp(songs);
  boost::shared_ptr<UnionPlaylist> const thumbsUp = boost::make_shared<UnionPlaylist>(
      libraryThumbs->id(), libraryThumbs->name());
  thumbsUp->setPlaylists({libraryThumbs, boost::make_shared<GooglePlayThumbsPlaylist>(
                                             boost::weak_ptr<GooglePlaySession>(self))});
  std::vector<boost::shared_ptr<IPlaylist>> autos = {
      thumbsUp, PredicatePlaylist::thumbsDown(songs), PredicatePlaylist::unrated(songs),
      PredicatePlaylist::recentlyAdded(songs)};
  {
    boost::lock_guard<boost::recursive_mutex> lock(_mutex);
    PlaylistSession::categoryOfType(6)->playlists() = autos;
  }
}

void GooglePlaySessionImpl::playlistsChanged() {
  boost::shared_ptr<GooglePlaySessionImpl> self =
      boost::static_pointer_cast<GooglePlaySessionImpl>(shared_from_this());
  _dataExecutor.addTask([self] {
    // Each name read once: a playlist may be renamed on another thread
    // meanwhile, and a sort whose order changes under it reads past its
    // list.
    std::vector<std::pair<std::string, boost::shared_ptr<IPlaylist>>> named;
    for (auto const& entry : self->_playlists)
      named.emplace_back(entry.second->name(), entry.second);
    std::stable_sort(named.begin(), named.end(), [](auto const& a, auto const& b) {
      return MusicSort::lowerThan(a.first, b.first);
    });
    std::vector<boost::shared_ptr<IPlaylist>> sorted;
    sorted.reserve(named.size());
    for (auto const& each : named) sorted.push_back(each.second);
    {
      boost::lock_guard<boost::recursive_mutex> lock(self->_mutex);
      auto category = self->PlaylistSession::categoryOfType(5);
      if (category) category->playlists() = sorted;
    }
    self->_categoriesChanged.signal();
  });
}

void GooglePlaySessionImpl::openStore() {
  if (_cancelled) return;
  setRefreshing(true);
  std::string const path = storePath();
  _storeAccount = storeFileName(userName());
  _storeOpenedSignedIn = true;
  if (openDocument(path)) {
    attachEdits();
    refreshSync();
  } else if (_cancelled) {
    setRefreshing(false);  // closed meanwhile: taken away, nothing to report
  } else {
    std::cerr << "error opening store " << path << std::endl;
    setRefreshing(false);
  }
}

void GooglePlaySessionImpl::refresh() {
  {
    boost::lock_guard<boost::mutex> lock(_editStateMutex);
    if (_refreshing) return;
    // The user has seen them: the next message starts afresh.
    _editsNotTaken.clear();
  }
  boost::shared_ptr<GooglePlaySessionImpl> self =
      boost::static_pointer_cast<GooglePlaySessionImpl>(shared_from_this());
  _requestExecutor.addTask([self] { self->refreshSync(); });
}

void GooglePlaySessionImpl::refreshSync() {
  // Not before the store is open: there would be nothing to fill it from.
  if (_cancelled || !document()->isOpen()) return;
  setRefreshing(true);
  // Edits kept in the store from before this session wait until it sends
  // them: said so, and taken back once they are taken.
  if (!_keptSongEditsNoted) {
    _keptSongEditsNoted = true;
    if (!journal()->empty()) {
      _editsWaitingShown = true;
      noteSongEditsWaiting(true);
    }
  }
  // The stored library and playlists before the edits that wait: what an
  // answer changes (a playlist deleted, songs removed) is changed in what
  // is shown, not only on the service, should the fetch below fail. A
  // start has shown them already: the same store read again would only
  // make every song a second time.
  if (!_storedLibraryShown) loadFromCache();
  _storedLibraryShown = false;
  // Edits that wait go first, so that what is fetched holds them.
  sendJournal();
  bool const library = fetchLibrary();
  bool const playlists = fetchPlaylists();
  if (library) {
    _libraryOutOfStep = false;
    // An earlier failure's message stands in for the table no longer.
    if (app() && !_cancelled) app()->showMessage(kSongDataReceivedMessage);
  }
  if (playlists) _playlistsOutOfStep = false;
  reloadRadios();
  // Never a refresh that ends as if it worked: the library's failure has
  // its own message, the playlists' (and radios', which go with them) this.
  // A later refresh that gets them takes that message away again.
  if (!playlists && !_cancelled) {
    noteRefreshComplete(false);
    _refreshIncompleteTold = true;
  } else if (playlists && _refreshIncompleteTold) {
    noteRefreshComplete(true);
    _refreshIncompleteTold = false;
  }
  setRefreshing(false);
}

void GooglePlaySessionImpl::loadFromCache() {
  // The library's songs first: the waiting edits of the playlists name
  // them.
  if (boost::shared_ptr<IPlaylist> const library = libraryPlaylist())
    loadPlaylistFromStore(library, kLibraryId);
  showStoredPlaylists();
  {
    boost::lock_guard<boost::mutex> lock(_cacheMutex);
    _cacheLoaded = true;
    _cacheCondition.notify_all();
  }
  playlistsChanged();
}

bool GooglePlaySessionImpl::fetchLibrary() {
  boost::shared_ptr<IPlaylist> library = libraryPlaylist();
  std::vector<SongEntry> entries;
  bool const complete = _protocol->loadAllTracks(
      [this, &library, &entries](Json::Value const& page) {
        {
          boost::unique_lock<boost::mutex> lock(_cacheMutex);
          while (!_cacheLoaded) _cacheCondition.wait(lock);
        }
        std::vector<SongEntry> converted = songsFromJson(page, library);
        entries.insert(entries.end(), converted.begin(), converted.end());
      },
      std::string());
  // Only a complete library may drop songs: after a failed page the songs
  // shown before the refresh stay.
  if (complete && library) {
    dropWaitingLibraryRemovals(entries);
    // Songs the service no longer holds (removed elsewhere, or by an edit
    // whose answer came when this run no longer had the song) leave the
    // store too: the next start would show them again.
    std::unordered_set<std::string> held;
    for (SongEntry const& entry : entries)
      if (entry.song()) held.insert(entry.song()->id());
    std::vector<SongEntry> gone;
    if (boost::shared_ptr<ISongArray> const shown = library->songArray())
      for (SongEntry const& entry : shown->allEntries())
        if (entry.song() && held.count(entry.song()->id()) == 0) gone.push_back(entry);
    boost::static_pointer_cast<SongLibraryPlaylist>(library)->setEntries(entries);
    removeStoredRecords(gone, "all");
  }
  return complete;
}

bool GooglePlaySessionImpl::fetchPlaylists(std::vector<PlaylistRow>* fetched) {
  GoogleMusicProtocol::Answer answer = _protocol->loadPlaylist();
  if (!answer) return false;
  // A malformed answer says nothing about the playlists: keep those shown.
  boost::optional<std::vector<PlaylistRow>> const rows = readPlaylistRows(*answer);
  if (!rows) return false;
  if (fetched) *fetched = *rows;
  boost::shared_ptr<GooglePlaySessionImpl> self =
      boost::static_pointer_cast<GooglePlaySessionImpl>(shared_from_this());
  boost::shared_ptr<PlaylistTable> fresh = boost::make_shared<PlaylistTable>();
  WaitingPlaylistEdits const waiting(journal()->entries());
  for (PlaylistRow const& row : *rows) {
    std::string const& id = row.id;
    // Its deletion waits: it stays out of sight.
    if (waiting.placeOf(id) != WaitingPlaylistEdits::Shown) continue;
    if (row.type == PlaylistRow::kFollowed) {
      // A followed shared playlist: a new object each fetch, its songs
      // fetched by share token when shown; the row's songs are only stored.
      _dataExecutor.addTaskAndWait([&] {
        self->_playlists.erase(id);
        boost::shared_ptr<IPlaylist> playlist = RemoteGooglePlaylist::create(
            row.title, id, row.token, boost::weak_ptr<GooglePlaySession>(self));
        self->_playlists.insert(std::make_pair(id, playlist));
        fresh->insert(std::make_pair(id, playlist));
        self->songsFromRecords(row.songs, playlist);
      });
      continue;
    }
    _dataExecutor.addTaskAndWait([&] {
      boost::shared_ptr<IPlaylist> playlist;
      auto known = self->_playlists.find(id);
      if (known != self->_playlists.end()) {
        playlist = known->second;
        fresh->insert(std::make_pair(id, playlist));
      } else {
        Base::AttributeValues values;
        values.insert(std::make_pair("id", Base::AttributeValue(id)));
        boost::shared_ptr<Base::ManagedObject> record = self->_document->insert(
            self->_playlistEntity, values, boost::weak_ptr<void const>(self));
        if (!record) return;
        playlist = ModifiablePlaylist::create(record, self);
        fresh->insert(std::make_pair(id, playlist));
        self->_playlists.insert(std::make_pair(id, playlist));
      }
      if (auto own = boost::dynamic_pointer_cast<ModifiablePlaylist>(playlist)) {
        own->setServiceName(row.title);
        own->setShareToken(row.token);
      }
      self->songsFromRecords(row.songs, playlist);
    });
  }
  _dataExecutor.addTaskAndWait([&] {
    // A new playlist the service has not made yet stays shown, and a
    // deletion made while the playlists came stays out of sight too.
    WaitingPlaylistEdits(self->journal()->entries())
        .show(std::move(*fresh), self->_playlists, self->_deletedPlaylists);
  });
  playlistsChanged();
  return true;
}

std::vector<SongEntry> GooglePlaySessionImpl::songsFromJson(
    Json::Value const& songs, boost::shared_ptr<IPlaylist> const& playlist) {
  // Not an array (the null page that ends the paging): nothing changes.
  if (!songs.isArray()) return std::vector<SongEntry>();
  return songsFromRecords(readLibrarySongs(songs), playlist);
}

std::vector<SongEntry> GooglePlaySessionImpl::songsFromRecords(
    std::vector<LibrarySongRecord> const& records, boost::shared_ptr<IPlaylist> const& playlist) {
  std::vector<SongEntry> result;
  std::vector<boost::shared_ptr<ModifiableSong>> songs;
  std::string const playlistId = playlist ? playlist->id() : std::string();
  std::unordered_set<std::string> seen;
  for (LibrarySongRecord const& record : records) {
    boost::shared_ptr<ModifiableSong> const song = storeListSong(
        record.id, record.playlistEntryId, record.matchedKey, playlistId, seen);
    if (!song) continue;
    for (auto const& text : record.texts) song->loadString(text.first, text.second);
    for (auto const& number : record.numbers)
      song->loadUint(number.first, static_cast<unsigned long long>(number.second));
    songs.push_back(song);
    result.push_back(SongEntry(song, record.entryId()));
  }
  // An edit the service has not taken yet stays shown over its values.
  applyWaitingSongFields(songs);
  handEntries(playlist, result);
  return result;
}

boost::shared_ptr<ModifiableSong> GooglePlaySessionImpl::storeListSong(
    std::string const& songId, std::string const& entryId, std::string const& matchedKey,
    std::string const& listId, std::unordered_set<std::string>& seen) {
  Base::AttributeValues values;
  if (seen.insert(songId).second) {
    values.insert(std::make_pair("id", Base::AttributeValue(songId)));
  } else {
    // The same song again in this list: records are filed by list and song
    // id, so a further entry gets a record of its own, named after its
    // entry, that carries the song id separately.
    std::string const name = entryId.empty() ? std::to_string(seen.size()) : entryId;
    values.insert(std::make_pair("id", Base::AttributeValue(songId + "#" + name)));
    values.insert(std::make_pair("songId", Base::AttributeValue(songId)));
  }
  values.insert(std::make_pair("matchedKey", Base::AttributeValue(matchedKey)));
  if (!listId.empty()) values.insert(std::make_pair("playlist", Base::AttributeValue(listId)));
  boost::shared_ptr<GooglePlaySessionImpl> const self = this->self();
  // Also reached from the table's executor.
  boost::shared_ptr<Base::ManagedObject> const record =
      document()->insert(_songEntity, values, boost::weak_ptr<void const>(self));
  if (!record) return boost::shared_ptr<ModifiableSong>();
  return boost::make_shared<ModifiableSong>(record, boost::weak_ptr<SongManipulationSession>(self));
}

void GooglePlaySessionImpl::fillPlaylistFromStore(boost::shared_ptr<IPlaylist> const& playlist,
                                                  Base::Document::Objects const& records) {
  std::vector<SongEntry> entries;
  appendStoredEntries(records, isOwnPlaylist(playlist), entries);
  handEntries(playlist, std::move(entries));
}

void GooglePlaySessionImpl::loadPlaylistFromStore(boost::shared_ptr<IPlaylist> const& playlist,
                                                  std::string const& playlistId) {
  boost::weak_ptr<void const> const owner =
      boost::static_pointer_cast<GooglePlaySessionImpl>(shared_from_this());
  bool const own = isOwnPlaylist(playlist);
  // An edit the service has not taken yet stays shown over the records: a
  // song's record is written with the store's next sweep, the journal's
  // entry at once, so a process killed in between left the record as it
  // was before the edit.
  SongFieldEdits const waiting = waitingSongFields();
  std::vector<SongEntry> entries;
  _document->fetch(_songEntity, Base::DbPredicate("playlist", playlistId, 0), owner,
                   kStoredSongsPerPart, [&](Base::Document::Objects const& part) {
                     std::size_t const first = entries.size();
                     appendStoredEntries(part, own, entries);
                     // The keys need the songs only, not their entry ids.
                     std::vector<SongEntry> songs;
                     std::vector<boost::shared_ptr<ModifiableSong>> edited;
                     songs.reserve(entries.size() - first);
                     for (std::size_t i = first; i < entries.size(); ++i) {
                       songs.emplace_back(entries[i].song(), std::string());
                       if (!waiting.empty())
                         if (auto const song =
                                 boost::dynamic_pointer_cast<ModifiableSong>(entries[i].song()))
                           edited.push_back(song);
                     }
                     applySongFields(waiting, edited);
                     SongKeys::prepareInBackground(std::move(songs));
                   });
  if (auto const modifiable = boost::dynamic_pointer_cast<ModifiablePlaylist>(playlist))
    if (modifiable->record())
      entries = ModifiablePlaylist::inStoredOrder(*modifiable->record(), std::move(entries));
  handEntries(playlist, std::move(entries));
}

void GooglePlaySessionImpl::appendStoredEntries(Base::Document::Objects const& records, bool own,
                                                std::vector<SongEntry>& entries) {
  boost::shared_ptr<GooglePlaySessionImpl> self =
      boost::static_pointer_cast<GooglePlaySessionImpl>(shared_from_this());
  boost::weak_ptr<SongManipulationSession> const session = self;
  for (auto const& record : records) {
    boost::shared_ptr<ModifiableSong> song = boost::make_shared<ModifiableSong>(record, session);
    std::string entryId = own ? song->stringForKey("playlistEntryId") : std::string();
    // The same fallback as for fetched songs, so a refresh finds the entry.
    if (entryId.empty()) entryId = song->id();
    entries.emplace_back(std::move(song), std::move(entryId));
  }
}

void GooglePlaySessionImpl::handEntries(boost::shared_ptr<IPlaylist> const& playlist,
                                        std::vector<SongEntry> entries) {
  if (auto library = boost::dynamic_pointer_cast<SongLibraryPlaylist>(playlist)) {
    dropWaitingLibraryRemovals(entries);
    library->appendEntries(entries);
  } else if (auto own = boost::dynamic_pointer_cast<ModifiablePlaylist>(playlist)) {
    own->setServiceEntries(entries);
  }
}

bool GooglePlaySessionImpl::isOwnPlaylist(boost::shared_ptr<IPlaylist> const& playlist) {
  return static_cast<bool>(boost::dynamic_pointer_cast<ModifiablePlaylist>(playlist));
}

boost::shared_ptr<IPlaybackData> GooglePlaySessionImpl::playbackData(ISong const& song) {
  std::string const id = song.id();
  if (id.find('-') == std::string::npos) return _protocol->playAllAccessSong(id);
  return _protocol->playSong(id);
}

}  // namespace Tulk

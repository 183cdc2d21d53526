/*
 * Stands in for a music service session by logging the requests made to it as text lines and
 * answering with values the test has set. A gate can hold search and addSongsToPlaylist after they
 * are logged, so a test can wait for the call with waitForCall, act while it is in flight, then
 * open the gate. _stateMutex guards the log, the gate and most of the set answers, while the
 * recursive _mutex guards the categories. The code here takes the two locks one after the other,
 * never nested.
 */
#include "tests/support/fake_session.h"

#include <algorithm>

#include <boost/make_shared.hpp>
#include <boost/thread/lock_guard.hpp>

#include "core/contracts/named_image.h"
#include "core/base/main_queue.h"
#include "core/base/shared_from_this.h"
#include "core/model/i_playlist.h"

namespace Tulk {

namespace {

// A null song becomes "-", so its position still shows in the log line.
std::vector<std::string> songIdsOf(std::vector<boost::shared_ptr<ISong>> const& songs) {
  std::vector<std::string> ids;
  for (boost::shared_ptr<ISong> const& song : songs) ids.push_back(song ? song->id() : "-");
  return ids;
}

std::vector<std::string> entryIdsOf(std::vector<SongEntry> const& entries) {
  std::vector<std::string> ids;
  for (SongEntry const& entry : entries) ids.push_back(entry.entryId());
  return ids;
}

}  // namespace

boost::shared_ptr<FakeSession> FakeSession::create(boost::shared_ptr<IApp> const& app) {
  return boost::shared_ptr<FakeSession>(new FakeSession(app));
}

FakeSession::FakeSession(boost::shared_ptr<IApp> const& app) : GooglePlaySession(app) {}

// Releases any call still blocked in waitAtGate before the members are destroyed.
FakeSession::~FakeSession() { openGate(); }

// Gives "[a,b]" for a and b, and "[]" for no parts. Nothing is escaped, so a part that holds a
// comma looks like two.
std::string FakeSession::join(std::vector<std::string> const& parts) {
  std::string text = "[";
  for (std::size_t i = 0; i < parts.size(); ++i) text += (i ? "," : "") + parts[i];
  return text + "]";
}

// Takes _stateMutex, which is not recursive: calling this with that lock held would deadlock. That
// is why the methods below log first and lock afterwards.
void FakeSession::record(std::string const& line) {
  boost::lock_guard<boost::mutex> lock(_stateMutex);
  _log.push_back(line);
}

std::vector<std::string> FakeSession::log() const {
  boost::lock_guard<boost::mutex> lock(_stateMutex);
  return _log;
}

// The log is only read, never consumed, so a matching call made before the wait counts as well,
// and waiting twice for the same prefix succeeds at once the second time. An empty prefix matches
// the first line of any kind.
bool FakeSession::waitForCall(std::string const& prefix,
                              std::chrono::milliseconds timeout) const {
  return Base::MainQueue::runUntil(
      [this, prefix] {
        std::vector<std::string> const lines = log();
        return std::any_of(lines.begin(), lines.end(), [&](std::string const& line) {
          return line.compare(0, prefix.size(), prefix) == 0;
        });
      },
      timeout);
}

// Call this with the gate open: a task held in waitAtGate keeps the marker queued behind it from
// running, and the wait would not end. The second round picks up work that main-queue tasks of the
// first round added to the executors; longer chains need another call.
void FakeSession::drain() {
  // Each executor runs a marker after what was queued before it; tasks that
  // post to the main queue are then run by runPending.
  for (int round = 0; round < 2; ++round) {
    executor().addTaskAndWait([] {});
    _requests.addTaskAndWait([] {});
    Base::MainQueue::runPending();
  }
}

// The count replaces what was left from an earlier close. With closeGate(1) the first gated call
// goes through and the second blocks until openGate.
void FakeSession::closeGate(int freePasses) {
  boost::lock_guard<boost::mutex> lock(_stateMutex);
  _gateClosed = true;
  _freePasses = freePasses;
}

void FakeSession::openGate() {
  {
    boost::lock_guard<boost::mutex> lock(_stateMutex);
    _gateClosed = false;
  }
  // Notifies all, since several calls may be waiting, and does so after the lock is released so
  // that they can take it at once.
  _gateChanged.notify_all();
}

// A free pass is checked only on arrival. A call that is already waiting stays in the loop through
// spurious wakeups, and also if the gate closes again before it wakes, even when the new close
// grants passes.
void FakeSession::waitAtGate() {
  boost::unique_lock<boost::mutex> lock(_stateMutex);
  if (_gateClosed && _freePasses > 0) {
    --_freePasses;
    return;
  }
  while (_gateClosed) _gateChanged.wait(lock);
}

// An empty token starts a search and is filled in for the caller; passing it back fetches the next
// batch. With two batches set for "abba", the first call returns batch 0 and sets "tok-abba", the
// second returns batch 1, and the third returns nothing. The token depends on the query alone, so
// starting the same search again rewinds the earlier one. The log shows the token as it came in.
std::vector<SongEntry> FakeSession::search(std::string const& query, std::string& token) {
  record("search " + query + " token=" + token);
  waitAtGate();
  boost::lock_guard<boost::mutex> lock(_stateMutex);
  if (token.empty()) {
    token = "tok-" + query;
    _searchProgress[token] = 0;
  }
  std::vector<std::vector<SongEntry>> const& batches = _searchResults[query];
  std::size_t& next = _searchProgress[token];
  if (next >= batches.size()) return std::vector<SongEntry>();
  return batches[next++];
}

boost::shared_ptr<IPlaylist> FakeSession::libraryPlaylist() {
  boost::lock_guard<boost::mutex> lock(_stateMutex);
  return _library;
}

void FakeSession::addAllAccessToLibrary(std::vector<boost::shared_ptr<ISong>> const& songs) {
  record("addAllAccessToLibrary " + join(songIdsOf(songs)));
}

boost::shared_ptr<IPlaybackData> FakeSession::playbackData(ISong const& song) {
  record("playbackData " + song.id());
  // No playback data is ever given; a test can only check that it was asked for.
  return boost::shared_ptr<IPlaybackData>();
}

std::vector<PlaylistCategory> FakeSession::categories() {
  boost::lock_guard<boost::recursive_mutex> lock(_mutex);
  return _categories;
}

bool FakeSession::supportsUserPlaylists() {
  boost::lock_guard<boost::mutex> lock(_stateMutex);
  return _supportsUserPlaylists;
}

boost::shared_ptr<Gui::IPaintable> FakeSession::songIcon(boost::shared_ptr<ISong> const&) {
  return boost::make_shared<Gui::NamedImage>("favicon-test");
}

boost::shared_ptr<Gui::IPaintable> FakeSession::playlistIcon(
    boost::shared_ptr<IPlaylist> const&) {
  return boost::make_shared<Gui::NamedImage>("favicon-test");
}

std::vector<boost::shared_ptr<IPlaylist>> FakeSession::userPlaylists() {
  boost::lock_guard<boost::mutex> lock(_stateMutex);
  return _userPlaylists;
}

// Only logged: no playlist is made, and userPlaylists stays as the test set it.
void FakeSession::createUserPlaylist(std::vector<boost::shared_ptr<ISong>> const& songs,
                                     std::string const& name) {
  record("createUserPlaylist '" + name + "' " + join(songIdsOf(songs)));
}

void FakeSession::modifySongs(std::vector<std::string> const& songIds,
                              std::map<std::string, std::string> const& stringValues,
                              std::map<std::string, unsigned long long> const& numberValues) {
  std::vector<std::string> texts;
  // The maps iterate in key order, so the line is the same however the caller filled them: for
  // example "modifySongs [s1] [title='X'] [rating=5]".
  for (auto const& value : stringValues) texts.push_back(value.first + "='" + value.second + "'");
  std::vector<std::string> numbers;
  for (auto const& value : numberValues)
    numbers.push_back(value.first + "=" + std::to_string(value.second));
  record("modifySongs " + join(songIds) + " " + join(texts) + " " + join(numbers));
}

std::vector<SongEntry> FakeSession::addSongsToPlaylist(
    std::string const& playlistId, std::vector<boost::shared_ptr<ISong>> const& songs) {
  record("addSongsToPlaylist " + playlistId + " " + join(songIdsOf(songs)));
  waitAtGate();
  // The answer mode is read after the gate, so a test can change it while the call is held.
  boost::lock_guard<boost::mutex> lock(_stateMutex);
  std::vector<SongEntry> entries;
  if (_addAnswer == NoEntries) return entries;
  for (boost::shared_ptr<ISong> const& song : songs)
    entries.push_back(SongEntry(song, "entry-" + std::to_string(++_nextEntry)));
  // The dropped entry has already used up its number. If the counter stands at 4, three songs make
  // entry-5 to entry-7, entry-7 is dropped, and the next call starts at entry-8. NoEntries leaves
  // the counter alone.
  if (_addAnswer == OneEntryShort && !entries.empty()) entries.pop_back();
  return entries;
}

// Removes the playlist, matched by pointer, from both places that hold it: the user playlists
// category and the list behind userPlaylists. The pointer must not be null, as its id is logged.
void FakeSession::removePlaylist(boost::shared_ptr<IPlaylist> const& playlist) {
  record("removePlaylist " + playlist->id());
  {
    boost::lock_guard<boost::recursive_mutex> lock(_mutex);
    boost::optional<PlaylistCategory&> const mine = categoryOfType(PlaylistCategory::UserPlaylists);
    if (mine) {
      std::vector<boost::shared_ptr<IPlaylist>>& playlists = mine->playlists();
      playlists.erase(std::remove(playlists.begin(), playlists.end(), playlist),
                      playlists.end());
    }
  }
  {
    boost::lock_guard<boost::mutex> lock(_stateMutex);
    _userPlaylists.erase(std::remove(_userPlaylists.begin(), _userPlaylists.end(), playlist),
                         _userPlaylists.end());
  }
  // Signalled with both locks released, so a handler can call back into the session and sees the
  // playlist gone from both places.
  _categoriesChanged.signal();
}

// The log and the set answer are all there is: no playlist or category loses a song here.
// moveEntries works the same way.
bool FakeSession::deleteSongs(std::vector<std::string> const& entryIds,
                              std::vector<std::string> const& songIds,
                              std::string const& listId) {
  record("deleteSongs " + join(entryIds) + " " + join(songIds) + " " + listId);
  return _editsTaken;
}

bool FakeSession::moveEntries(std::string const& playlistId, std::vector<SongEntry> const& moved,
                              SongEntry const& after, SongEntry const& before) {
  record("moveEntries " + playlistId + " " + join(entryIdsOf(moved)) + " after=" +
         after.entryId() + " before=" + before.entryId());
  return _editsTaken;
}

// The third argument is ignored and does not appear in the log.
void FakeSession::renamePlaylist(std::string const& name, std::string const& playlistId,
                                 std::string const&) {
  record("renamePlaylist '" + name + "' " + playlistId);
}

// Returns the station the test set, whatever the song or kind; a null song is logged as "-".
boost::shared_ptr<IPlaylist> FakeSession::createRadio(boost::shared_ptr<ISong> const& song,
                                                      std::string const& kind) {
  record("createRadio " + (song ? song->id() : std::string("-")) + " " + kind);
  boost::lock_guard<boost::mutex> lock(_stateMutex);
  return _station;
}

void FakeSession::setSupportsUserPlaylists(bool supports) {
  boost::lock_guard<boost::mutex> lock(_stateMutex);
  _supportsUserPlaylists = supports;
}

void FakeSession::setLibraryPlaylist(boost::shared_ptr<IPlaylist> const& library) {
  boost::lock_guard<boost::mutex> lock(_stateMutex);
  _library = library;
}

// Updates the same two places that removePlaylist clears, so categories and userPlaylists agree.
// No event is signalled.
void FakeSession::setUserPlaylists(std::vector<boost::shared_ptr<IPlaylist>> const& playlists) {
  {
    boost::lock_guard<boost::mutex> lock(_stateMutex);
    _userPlaylists = playlists;
  }
  boost::lock_guard<boost::recursive_mutex> lock(_mutex);
  boost::optional<PlaylistCategory&> const mine = categoryOfType(PlaylistCategory::UserPlaylists);
  if (mine) {
    mine->playlists() = playlists;
  } else {
    // Without a category of this type, one is added at the end, after those the test has set.
    _categories.push_back(PlaylistCategory("Playlists", PlaylistCategory::UserPlaylists, false));
    _categories.back().playlists() = playlists;
  }
}

// Does not touch the list behind userPlaylists; call setUserPlaylists afterwards if the two should
// match.
void FakeSession::setCategories(std::vector<PlaylistCategory> const& categories) {
  boost::lock_guard<boost::recursive_mutex> lock(_mutex);
  _categories = categories;
}

void FakeSession::setAddAnswer(AddAnswer answer) {
  boost::lock_guard<boost::mutex> lock(_stateMutex);
  _addAnswer = answer;
}

void FakeSession::setStation(boost::shared_ptr<IPlaylist> const& station) {
  boost::lock_guard<boost::mutex> lock(_stateMutex);
  _station = station;
}

// Replaces the batches for this text but not the progress of a running search, which goes on from
// its old position in the new batches.
void FakeSession::setSearchResults(std::string const& text,
                                   std::vector<std::vector<SongEntry>> const& batches) {
  boost::lock_guard<boost::mutex> lock(_stateMutex);
  _searchResults[text] = batches;
}

// Logged under "fetchShared", not the method's name, so waitForCall needs that prefix;
// thumbsUpSongs likewise logs "fetchThumbs". Both return no songs.
std::vector<SongEntry> FakeSession::sharedPlaylistSongs(std::string const& token) {
  record("fetchShared " + token);
  return {};
}

std::vector<SongEntry> FakeSession::thumbsUpSongs() {
  record("fetchThumbs");
  return {};
}

}  // namespace Tulk

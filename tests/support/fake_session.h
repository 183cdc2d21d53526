// A recording Google Play Music session for tests of the lists, playlists
// and intents. Every call it receives is written to a log, in arrival order,
// as one line of text; the service side answers on the session's own
// executors (the edit executor and the request executor) as the real
// session does.
//
// A gate lets a test hold the session's answers: while closed, search and
// addSongsToPlaylist wait inside the call until it opens (after letting the
// given number of calls through).
//
// Thread safety: every operation may be called from any thread.
#ifndef TULK_TESTS_SUPPORT_FAKE_SESSION_H_
#define TULK_TESTS_SUPPORT_FAKE_SESSION_H_

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

#include "core/base/serial_executor.h"
#include "core/googleplay/google_play_session.h"

namespace Tulk {

class FakeSession : public GooglePlaySession {
 public:
  // How addSongsToPlaylist answers.
  enum AddAnswer { EntryPerSong, NoEntries, OneEntryShort };

  static boost::shared_ptr<FakeSession> create(boost::shared_ptr<IApp> const& app);
  ~FakeSession() override;

  // ISession
  std::vector<SongEntry> search(std::string const& query, std::string& token) override;
  boost::shared_ptr<IPlaylist> libraryPlaylist() override;
  void refresh() override { record("refresh"); }
  void addAllAccessToLibrary(std::vector<boost::shared_ptr<ISong>> const& songs) override;
  boost::shared_ptr<IPlaybackData> playbackData(ISong const& song) override;
  std::vector<PlaylistCategory> categories() override;
  bool supportsUserPlaylists() override;
  boost::shared_ptr<Gui::IPaintable> songIcon(boost::shared_ptr<ISong> const&) override;
  boost::shared_ptr<Gui::IPaintable> playlistIcon(boost::shared_ptr<IPlaylist> const&) override;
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
  // Both answer editsTaken().
  bool deleteSongs(std::vector<std::string> const& entryIds,
                   std::vector<std::string> const& songIds,
                   std::string const& listId) override;
  bool moveEntries(std::string const& playlistId, std::vector<SongEntry> const& moved,
                   SongEntry const& after, SongEntry const& before) override;
  void renamePlaylist(std::string const& name, std::string const& playlistId,
                      std::string const& previousName) override;
  // Whether the service takes the edits that say so (true at first).
  void setEditsTaken(bool taken) { _editsTaken = taken; }
  // GooglePlaySession
  Base::IExecutor& requestExecutor() override { return _requests; }
  boost::shared_ptr<IPlaylist> createRadio(boost::shared_ptr<ISong> const& song,
                                           std::string const& kind) override;
  // Record "fetchShared <token>" and "fetchThumbs"; no songs.
  std::vector<SongEntry> sharedPlaylistSongs(std::string const& token) override;
  std::vector<SongEntry> thumbsUpSongs() override;

  // Set-up.
  void setAllAccess(bool allAccess) { _isAllAccess = allAccess; }
  void setSupportsUserPlaylists(bool supports);
  void setLibraryPlaylist(boost::shared_ptr<IPlaylist> const& library);
  // Also stored as the playlists of a category 5 "Playlists".
  void setUserPlaylists(std::vector<boost::shared_ptr<IPlaylist>> const& playlists);
  void setCategories(std::vector<PlaylistCategory> const& categories);
  void setAddAnswer(AddAnswer answer);
  // The station createRadio answers (empty: the service call failed).
  void setStation(boost::shared_ptr<IPlaylist> const& station);
  // The batches search answers for a text, one per call, then empty ones.
  void setSearchResults(std::string const& text,
                        std::vector<std::vector<SongEntry>> const& batches);
  void closeGate(int freePasses = 0);
  void openGate();
  // The session's own signals, fired by the test.
  void setBusy(bool busy) { _busy.signal(busy); }
  void fireConnected() { _connected.signal(); }
  void fireCategoriesChanged() { _categoriesChanged.signal(); }

  // The calls so far, one line each.
  std::vector<std::string> log() const;
  // Waits (running the main queue) until some line of the log starts with
  // prefix; false after the timeout.
  bool waitForCall(std::string const& prefix,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // Runs the main queue until both executors have run what was queued.
  void drain();

  // Lines of the log for lists of text.
  static std::string join(std::vector<std::string> const& parts);
  // Adds a line to the log (for doubles of the client's objects).
  void record(std::string const& line);

 protected:
  explicit FakeSession(boost::shared_ptr<IApp> const& app);

 private:
  void waitAtGate();

  mutable boost::mutex _stateMutex;
  boost::condition_variable _gateChanged;
  bool _gateClosed = false;
  int _freePasses = 0;
  std::vector<std::string> _log;
  AddAnswer _addAnswer = EntryPerSong;
  int _nextEntry = 0;
  bool _supportsUserPlaylists = true;
  boost::shared_ptr<IPlaylist> _library;
  boost::shared_ptr<IPlaylist> _station;
  std::vector<boost::shared_ptr<IPlaylist>> _userPlaylists;
  std::map<std::string, std::vector<std::vector<SongEntry>>> _searchResults;
  std::map<std::string, std::size_t> _searchProgress;
  Base::SerialExecutor _requests;
  std::atomic<bool> _editsTaken{true};
};

}  // namespace Tulk

#endif  // TULK_TESTS_SUPPORT_FAKE_SESSION_H_

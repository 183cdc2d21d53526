// The session layer that changes songs and playlists on the service.
//
// A user playlist hands each of its edits to recordPlaylistEdit before it
// shows it. A session that keeps a journal of the account's edits keeps it
// there until the service has answered, sends the edits one at a time in
// the order made, and tells the playlist (editTaken, refreshView) what the
// service did; waitingPlaylistEdits gives what a playlist's list and name
// show on top of what the service gave. Without a journal (this class's
// own recordPlaylistEdit) the edit is sent at once on executor() through
// the single requests below, and the playlist's base takes it whatever
// the answer.
#ifndef TULK_CORE_MODEL_SONG_MANIPULATION_SESSION_H_
#define TULK_CORE_MODEL_SONG_MANIPULATION_SESSION_H_

#include <map>
#include <string>
#include <vector>

#include "core/base/serial_executor.h"
#include "core/model/journal_entry.h"
#include "core/model/playlist_session.h"

namespace Tulk {

class ModifiablePlaylist;

class SongManipulationSession : public PlaylistSession {
 public:
  explicit SongManipulationSession(boost::shared_ptr<IApp> const& app);

  // Writes the edits of the listed songs to the service; the songs already
  // show the values, and store them only once this returns: a session
  // that keeps edits across a quit has kept these by then.
  virtual void modifySongs(
      std::vector<std::string> const& songIds,
      std::map<std::string, std::string> const& stringValues,
      std::map<std::string, unsigned long long> const& numberValues) = 0;
  // One entry per song, in order, each with its new playlist-entry id; a
  // different count means the request failed.
  virtual std::vector<SongEntry> addSongsToPlaylist(
      std::string const& playlistId,
      std::vector<boost::shared_ptr<ISong>> const& songs) = 0;
  // Deletes the playlist on the service and takes it out of the categories,
  // then fires categoriesChanged.
  virtual void removePlaylist(boost::shared_ptr<IPlaylist> const& playlist) = 0;
  // For the library ("all") the entry ids are empty. True when the service
  // took the request.
  virtual bool deleteSongs(std::vector<std::string> const& entryIds,
                           std::vector<std::string> const& songIds,
                           std::string const& listId) = 0;
  // after / before are empty entries where there is none. True when the
  // service took the request.
  virtual bool moveEntries(std::string const& playlistId,
                           std::vector<SongEntry> const& moved,
                           SongEntry const& after, SongEntry const& before) = 0;
  // The record already holds the new name; when the service does not take
  // it, the session gives the playlist previousName back.
  virtual void renamePlaylist(std::string const& name, std::string const& playlistId,
                              std::string const& previousName) = 0;
  // Keeps the playlist's edit (rename, add, remove, move) and sends it in
  // its turn. Called on the main thread, before the playlist shows it.
  virtual void recordPlaylistEdit(JournalEntry const& edit,
                                  boost::shared_ptr<ModifiablePlaylist> const& playlist);
  // The playlist's edits waiting for the service, in order; none here.
  virtual std::vector<JournalEntry> waitingPlaylistEdits(std::string const& playlistId);
  // The playlist shows another name now (a rename made or given back, or
  // the service's name with the waiting renames on it): whatever lists
  // playlists by name sorts them again. Nothing here. Any thread.
  virtual void playlistNameShown();

  Base::IExecutor& executor() { return _executor; }

 private:
  Base::SerialExecutor _executor;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_SONG_MANIPULATION_SESSION_H_

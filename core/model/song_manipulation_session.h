// The session layer that changes songs and playlists on the service.
//
// Its serial executor orders the service side of a session's playlist
// edits: modifiable playlists post addSongsToPlaylist, deleteSongs and
// moveEntries onto executor(), where they may block until the service has
// answered, so that edits reach the service one at a time in the order the
// user made them. modifySongs, removePlaylist and renamePlaylist are called
// directly on the caller's thread. An edit the service did not take is
// never shown as done: the caller (or the session) undoes it in the window
// and reports it through reportEditNotTaken.
#ifndef TULK_CORE_MODEL_SONG_MANIPULATION_SESSION_H_
#define TULK_CORE_MODEL_SONG_MANIPULATION_SESSION_H_

#include <map>
#include <string>
#include <vector>

#include "core/base/serial_executor.h"
#include "core/model/playlist_session.h"

namespace Tulk {

class SongManipulationSession : public PlaylistSession {
 public:
  explicit SongManipulationSession(boost::shared_ptr<IApp> const& app);

  // Writes the edits of the listed songs to the service; the songs already
  // hold the values locally.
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
  // A playlist edit the service did not take has been undone in the
  // window: the session tells the user (what names the edit) and, once the
  // service answers again, fetches the playlists, so that window and
  // service agree even when the request reached it late.
  virtual void reportEditNotTaken(std::string const& what) { (void)what; }

  Base::IExecutor& executor() { return _executor; }

 private:
  Base::SerialExecutor _executor;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_SONG_MANIPULATION_SESSION_H_

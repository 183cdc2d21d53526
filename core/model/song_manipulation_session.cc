/*
 * Sends a playlist edit on the session's own executor and reports the outcome on the main one.
 * recordPlaylistEdit queues a task that picks the request by the edit's kind, then hands the edit
 * and any added entries to the playlist's editTaken. The edit lives only in those tasks, so
 * waitingPlaylistEdits has none to give.
 */
#include "core/model/song_manipulation_session.h"

#include "core/base/default_executor.h"
#include "core/model/modifiable_playlist.h"

namespace Tulk {

SongManipulationSession::SongManipulationSession(boost::shared_ptr<IApp> const& app)
    : PlaylistSession(app) {}

void SongManipulationSession::recordPlaylistEdit(
    JournalEntry const& edit, boost::shared_ptr<ModifiablePlaylist> const& playlist) {
  // The playlist holds this session: through it the task holds it too.
  boost::shared_ptr<SongManipulationSession> const self =
      playlist ? boost::dynamic_pointer_cast<SongManipulationSession>(playlist->session())
               : boost::shared_ptr<SongManipulationSession>();
  // A null playlist, a session already gone and a playlist of another session all fail this test,
  // and nothing is queued.
  if (self.get() != this) return;
  // The queued edit does not keep the playlist alive: if it goes away first, the request is still
  // sent and only editTaken is skipped.
  boost::weak_ptr<ModifiablePlaylist> const weak = playlist;
  executor().addTask([self, edit, weak] {
    std::string const playlistId = edit.playlistId();
    std::vector<SongEntry> added;
    switch (edit.kind) {
      case JournalEntry::PlaylistRename:
        self->renamePlaylist(edit.text("name"), playlistId, std::string());
        break;
      case JournalEntry::PlaylistAdd:
        added = self->addSongsToPlaylist(playlistId, edit.songs);
        // A count that differs: the request failed, nothing is shown.
        if (added.size() != edit.songs.size()) return;
        break;
      case JournalEntry::PlaylistRemove:
        self->deleteSongs(edit.texts("entryIds"), edit.texts("songIds"), playlistId);
        break;
      case JournalEntry::PlaylistMove: {
        // The anchors' entry ids are what the request carries.
        self->moveEntries(playlistId, edit.entries, SongEntry(nullptr, edit.text("after")),
                          SongEntry(nullptr, edit.text("before")));
        break;
      }
      default:
        // Other kinds send no request and do not reach editTaken.
        return;
    }
    Base::MainExecutor::instance().addTask([weak, edit, added] {
      if (boost::shared_ptr<ModifiablePlaylist> const playlist = weak.lock())
        playlist->editTaken(edit, added);
    });
  });
}

std::vector<JournalEntry> SongManipulationSession::waitingPlaylistEdits(std::string const&) {
  return std::vector<JournalEntry>();
}

void SongManipulationSession::playlistNameShown() {}

}  // namespace Tulk

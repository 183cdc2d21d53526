// A user playlist of a session that edits playlists on the service. Every
// edit goes to the service through the session's serial executor, in the
// order made: removals and moves change the local list at once and are
// never rolled back; additions appear (on the main thread) only when the
// service has answered one entry id per song; a rename changes the record
// first and then asks the session on the calling thread.
//
// Made only through create. Thread safety: edits are made on the main
// thread; the song list and the record guard themselves.
#ifndef TULK_CORE_MODEL_MODIFIABLE_PLAYLIST_H_
#define TULK_CORE_MODEL_MODIFIABLE_PLAYLIST_H_

#include "core/base/shared_from_this.h"
#include "core/model/stored_playlist.h"

namespace Tulk {

class SongManipulationSession;

class ModifiablePlaylist : public StoredPlaylist {
 public:
  static boost::shared_ptr<ModifiablePlaylist> create(
      boost::shared_ptr<Base::ManagedObject> record,
      boost::shared_ptr<SongManipulationSession> session);

  void setName(std::string const& name) override;
  bool isRemovable() override { return _removable; }
  void remove() override;
  void addSongs(std::vector<boost::shared_ptr<ISong>> const& songs) override;
  void removeSongs(std::vector<SongEntry> const& entries) override;
  bool moveSongs(std::vector<SongEntry> const& moved, SongEntry const& after,
                 SongEntry const& before) override;

  void setShareToken(std::string const& token) { _shareToken = token; }

 private:
  friend class Base::SharedFromThis<ModifiablePlaylist>;
  ModifiablePlaylist(boost::shared_ptr<Base::ManagedObject> record,
                     boost::shared_ptr<SongManipulationSession> session);

  boost::weak_ptr<SongManipulationSession> _session;
  std::string _shareToken;
  bool _removable;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_MODIFIABLE_PLAYLIST_H_

// A user playlist kept as one "Playlist" record of the account's store: its
// id and name are the record's attributes, its songs a StoredSongArray.
// Dropping songs on it adds them; its menu offers "Delete" when removable.
//
// The session fills the list with the helpers (setEntries, appendEntries)
// and names it with setStoredName. Kinds are made through a static create
// that calls initSongArray once the playlist is under a shared pointer;
// until then the playlist holds its session strongly, afterwards weakly.
//
// Thread safety: the record guards itself; the song list guards itself.
#ifndef TULK_CORE_MODEL_STORED_PLAYLIST_H_
#define TULK_CORE_MODEL_STORED_PLAYLIST_H_

#include <boost/enable_shared_from_this.hpp>

#include "core/model/i_playlist.h"
#include "core/model/stored_song_array.h"
#include "core/store/managed_object.h"

namespace Tulk {

class StoredPlaylist : public IPlaylist,
                       public boost::enable_shared_from_this<StoredPlaylist> {
 public:
  StoredPlaylist(boost::shared_ptr<Base::ManagedObject> record,
                 boost::shared_ptr<ISession> session);

  std::string id() override;
  std::string name() override;
  boost::shared_ptr<ISongArray> songArray() override { return _songArray; }
  // Adding the songs, whatever they are.
  boost::shared_ptr<ISongIntent> intentForSongs(
      std::vector<SongEntry> const& entries) override;
  bool isRemovable() override { return true; }
  bool isRenamable() override { return true; }
  // "Delete" when removable.
  std::vector<boost::shared_ptr<IPlaylistIntent>> intents() override;
  // Makes the song list; once, right after construction.
  virtual void initSongArray();

  boost::shared_ptr<StoredSongArray> storedSongArray() const { return _songArray; }
  void setStoredName(std::string const& name);
  // New entries appended, known ones whose song changed replaced.
  void appendEntries(std::vector<SongEntry> const& entries);
  // The list cleared, then filled from the entries.
  void setEntries(std::vector<SongEntry> const& entries);
  void removeEntries(std::vector<SongEntry> const& entries);
  bool moveEntries(std::vector<SongEntry> const& moved, SongEntry const& after,
                   SongEntry const& before);

  boost::shared_ptr<Base::ManagedObject> const& record() const { return _record; }

 private:
  boost::shared_ptr<StoredSongArray> _songArray;
  boost::shared_ptr<ISession> _pendingSession;
  boost::shared_ptr<Base::ManagedObject> _record;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_STORED_PLAYLIST_H_

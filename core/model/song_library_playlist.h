// The whole library of a session: "My Library", id "all", no order of its
// own. The session fills it (appendEntries page by page, then setEntries
// with the complete list); automatic and grouped playlists use its song
// list as their source. Dropping songs it does not hold offers adding them
// to the library.
//
// Made through a static create of a kind, which calls initSongArray once
// the playlist is under a shared pointer; holds its session weakly.
#ifndef TULK_CORE_MODEL_SONG_LIBRARY_PLAYLIST_H_
#define TULK_CORE_MODEL_SONG_LIBRARY_PLAYLIST_H_

#include <boost/enable_shared_from_this.hpp>

#include "core/base/shared_from_this.h"
#include "core/model/i_playlist.h"
#include "core/model/stored_song_array.h"

namespace Tulk {

class SongLibraryPlaylist : public IPlaylist,
                            public boost::enable_shared_from_this<SongLibraryPlaylist> {
 public:
  static boost::shared_ptr<SongLibraryPlaylist> create(
      boost::shared_ptr<ISession> const& session);

  explicit SongLibraryPlaylist(boost::shared_ptr<ISession> session);

  // No list when the session is gone by then.
  virtual void initSongArray();

  std::string id() override { return _id; }
  std::string name() override { return _name; }
  void setName(std::string const& name) override { _name = name; }
  boost::shared_ptr<ISongArray> songArray() override { return _songArray; }
  // "Add to Library" when an entry is not in the library, whatever the
  // search filter shows; otherwise none.
  boost::shared_ptr<ISongIntent> intentForSongs(
      std::vector<SongEntry> const& entries) override;
  // Locally only.
  void removeSongs(std::vector<SongEntry> const& entries) override;
  bool keepsOwnOrder() override { return _keepsOwnOrder; }

  boost::shared_ptr<StoredSongArray> storedSongArray() const { return _songArray; }
  // New entries appended, known ones whose song changed replaced.
  void appendEntries(std::vector<SongEntry> const& entries);
  // Keeps only the given entries; adds none.
  void setEntries(std::vector<SongEntry> const& entries);

 private:
  boost::shared_ptr<StoredSongArray> _songArray;
  std::string _name;
  std::string _id;
  bool _keepsOwnOrder;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_SONG_LIBRARY_PLAYLIST_H_

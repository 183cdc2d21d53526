// The songs of a stored playlist or of a session's library. Offers, after
// the radio action, removing songs from the playlist (with the library's
// drop action, such as adding catalogue songs) for a playlist with its own
// order, or removing them from the library for the library itself.
//
// Made by its playlist right after the playlist; holds it weakly.
//
// Thread safety: that of SortedSongArray.
#ifndef TULK_CORE_MODEL_STORED_SONG_ARRAY_H_
#define TULK_CORE_MODEL_STORED_SONG_ARRAY_H_

#include "core/model/session_song_array.h"

namespace Tulk {

class IPlaylist;

class StoredSongArray : public SessionSongArray {
 public:
  StoredSongArray(boost::shared_ptr<ISession> const& session,
                  boost::shared_ptr<IPlaylist> const& playlist);

  // The playlist's own-order flag while it lives; false afterwards.
  bool keepsOwnOrder() const override;
  std::vector<boost::shared_ptr<ISongIntent>> songIntents(
      std::vector<SongEntry> const& selection,
      std::string const& column) const override;

  // Whether the whole list, whatever the filters show, holds the entry (by
  // entry id) or its song.
  bool holds(SongEntry const& entry) const;

 private:
  boost::weak_ptr<IPlaylist> _playlist;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_STORED_SONG_ARRAY_H_

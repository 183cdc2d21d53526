// One playlist standing for several playlists of one id, usually the same
// playlist of different sessions ("My Library", "Search", the thumbs lists).
// Its songs are a union list over the members' lists, kept only weakly: it
// lives while someone shows, plays or groups it, and is made afresh from the
// current members on the next songArray() after that.
//
// A union belongs to no session. While it has exactly one member it shows
// that member's name.
//
// Thread safety: called on the main thread (the session manager's merge);
// the union list itself may be read from any thread.
#ifndef TULK_CORE_MODEL_UNION_PLAYLIST_H_
#define TULK_CORE_MODEL_UNION_PLAYLIST_H_

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "core/model/i_playlist.h"
#include "core/model/union_song_array.h"

namespace Tulk {

class UnionPlaylist : public IPlaylist {
 public:
  UnionPlaylist(std::string const& id, std::string const& name);

  std::string id() override { return _id; }
  std::string name() override;
  // Renames the union only; the members keep their names.
  void setName(std::string const& name) override { _name = name; }
  boost::shared_ptr<ISongArray> songArray() override;
  // The first member's non-empty answer.
  boost::shared_ptr<ISongIntent> intentForSongs(
      std::vector<SongEntry> const& entries) override;

  // Nothing happens for the same playlists in the same order; otherwise
  // the members are replaced and a living union list told to recompute.
  void setPlaylists(std::vector<boost::shared_ptr<IPlaylist>> const& members);
  std::vector<boost::shared_ptr<IPlaylist>> const& playlists() const { return _playlists; }

 private:
  void refreshSongArray();

  std::vector<boost::shared_ptr<IPlaylist>> _playlists;
  boost::weak_ptr<UnionSongArray> _songArray;
  std::string _id;
  std::string _name;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_UNION_PLAYLIST_H_

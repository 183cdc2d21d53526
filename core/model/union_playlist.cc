#include "core/model/union_playlist.h"

namespace Tulk {

UnionPlaylist::UnionPlaylist(std::string const& id, std::string const& name)
    : IPlaylist(boost::weak_ptr<ISession>()), _id(id), _name(name) {}

std::string UnionPlaylist::name() {
  return _playlists.size() == 1 ? _playlists.front()->name() : _name;
}

boost::shared_ptr<ISongArray> UnionPlaylist::songArray() {
  boost::shared_ptr<UnionSongArray> songs = _songArray.lock();
  if (!songs) {
    songs = UnionSongArray::create();
    _songArray = songs;
    refreshSongArray();
    // The search typed in this playlist narrows its list made again, as it
    // did the one before (the members kept it).
    songs->setFilterPredicate(filterPredicate());
  }
  return songs;
}

boost::shared_ptr<ISongIntent> UnionPlaylist::intentForSongs(
    std::vector<SongEntry> const& entries) {
  for (boost::shared_ptr<IPlaylist> const& member : _playlists) {
    boost::shared_ptr<ISongIntent> const intent = member->intentForSongs(entries);
    if (intent) return intent;
  }
  return boost::shared_ptr<ISongIntent>();
}

void UnionPlaylist::setPlaylists(std::vector<boost::shared_ptr<IPlaylist>> const& members) {
  if (members == _playlists) return;
  _playlists = members;
  refreshSongArray();
}

void UnionPlaylist::refreshSongArray() {
  boost::shared_ptr<UnionSongArray> const songs = _songArray.lock();
  if (!songs) return;
  std::vector<boost::shared_ptr<ISongArray>> lists;
  for (boost::shared_ptr<IPlaylist> const& member : _playlists) {
    // A member may have no list (its session is gone): the union skips it.
    lists.push_back(member->songArray());
  }
  songs->setSongArrays(lists);
}

}  // namespace Tulk

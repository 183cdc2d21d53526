// What the user interface sees of every playlist: a sidebar row, the source
// of the song table, the album browser's groupings, a drop target and the
// owner of a context menu.
//
// Every kind supplies id, name, setName, songArray and intentForSongs and
// overrides only the editing capabilities it has. Two playlists with equal
// ids are the same playlist to the sidebar and the session manager.
// Playlists are held by boost::shared_ptr and refer to their session weakly.
//
// Thread safety: called on the main thread. _groupings and
// _selectedGrouping are observable values (process-wide value lock);
// _filterPredicate is set and read on the main thread only.
#ifndef TULK_CORE_MODEL_I_PLAYLIST_H_
#define TULK_CORE_MODEL_I_PLAYLIST_H_

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "core/base/value_signal.h"
#include "core/model/song_array.h"
#include "core/model/song_entry.h"
#include "core/model/song_grouping.h"
#include "core/model/song_predicate.h"

namespace Tulk {

class ISession;
class ISongIntent;
class IPlaylistIntent;
class PromisedImage;

class IPlaylist {
 public:
  explicit IPlaylist(boost::weak_ptr<ISession> const& session);
  virtual ~IPlaylist();

  virtual std::string id() = 0;
  virtual std::string name() = 0;
  virtual void setName(std::string const& name) = 0;
  // May be empty for kinds whose list depends on a session that is gone.
  virtual boost::shared_ptr<ISongArray> songArray() = 0;
  // What dropping these entries on the playlist does; empty refuses.
  virtual boost::shared_ptr<ISongIntent> intentForSongs(
      std::vector<SongEntry> const& entries) = 0;
  virtual bool isRemovable() { return false; }
  virtual void remove() {}
  virtual bool isRenamable() { return false; }
  virtual void addSongs(std::vector<boost::shared_ptr<ISong>> const&) {}
  virtual void removeSongs(std::vector<SongEntry> const&) {}
  // Puts moved right after after when that has a song, else right before
  // before when that has a song, else at the end; false when nothing moved.
  virtual bool moveSongs(std::vector<SongEntry> const& moved,
                         SongEntry const& after, SongEntry const& before);
  virtual bool keepsOwnOrder() { return _keepsOwnOrder; }
  virtual bool hasGroupings() { return false; }
  // The sidebar context menu.
  virtual std::vector<boost::shared_ptr<IPlaylistIntent>> intents();
  // The album art of the first entry as shown, else defaultArtwork().
  virtual boost::shared_ptr<PromisedImage> artwork();
  // Empty when the session is gone or there is none.
  virtual boost::shared_ptr<ISession> session();
  virtual void setSelectedGrouping(SongGrouping grouping);
  // Stores the predicate, then filters the song list when there is one.
  virtual void setFilterPredicate(SongPredicate const& predicate);

  Base::ManagedValue<std::vector<SongGrouping>>& groupings() { return _groupings; }
  Base::ValueSignal<SongGrouping>& selectedGrouping() { return _selectedGrouping; }
  SongPredicate const& filterPredicate() const { return _filterPredicate; }

  // Equal ids, byte for byte.
  static bool isSamePlaylist(IPlaylist& a, IPlaylist& b);
  // A promise already holding the untinted named image "noart".
  static boost::shared_ptr<PromisedImage> defaultArtwork();

 protected:
  Base::ManagedValue<std::vector<SongGrouping>> _groupings;
  Base::ValueSignal<SongGrouping> _selectedGrouping;
  SongPredicate _filterPredicate;
  boost::weak_ptr<ISession> _session;
  bool _keepsOwnOrder;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_I_PLAYLIST_H_

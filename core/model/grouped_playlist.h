// The library grouped by album, artist, genre or album artist. Shows the
// whole source list through a clone with its own order and filters, and
// publishes the groupings the album browser shows; selecting a grouping
// narrows the shown list to that grouping's songs.
//
// The groupings are recomputed on the application's general serial
// executor after every change of the source and every filter change. Only
// the newest request does the work; the tasks hold the playlist weakly, so
// a playlist that is gone is neither kept alive nor published to.
//
// Thread safety: recalculate may be called from any thread; the other
// operations on the main thread, as for every playlist. Made only through
// create or a factory. Needs Base::initGlobalLocale.
#ifndef TULK_CORE_MODEL_GROUPED_PLAYLIST_H_
#define TULK_CORE_MODEL_GROUPED_PLAYLIST_H_

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "core/model/i_playlist.h"
#include "core/model/sorted_song_array.h"
#include "core/base/shared_from_this.h"

namespace Tulk {

class GroupedPlaylist : public IPlaylist,
                        public boost::enable_shared_from_this<GroupedPlaylist> {
 public:
  // keys holds one or two song keys: the first gives a grouping's title,
  // the second its subtitle.
  static boost::shared_ptr<GroupedPlaylist> create(
      boost::shared_ptr<SortedSongArray> const& source, std::string const& name,
      std::vector<std::string> const& keys);
  static boost::shared_ptr<GroupedPlaylist> albums(
      boost::shared_ptr<SortedSongArray> const& source);
  static boost::shared_ptr<GroupedPlaylist> artists(
      boost::shared_ptr<SortedSongArray> const& source);
  static boost::shared_ptr<GroupedPlaylist> genres(
      boost::shared_ptr<SortedSongArray> const& source);
  static boost::shared_ptr<GroupedPlaylist> albumArtists(
      boost::shared_ptr<SortedSongArray> const& source);

  // Requests a new computation of the groupings and returns at once.
  void recalculate();

  std::string id() override { return _id; }
  std::string name() override { return _name; }
  void setName(std::string const&) override {}
  boost::shared_ptr<ISongArray> songArray() override { return _songArray; }
  // Nothing can be dropped on a grouping.
  boost::shared_ptr<ISongIntent> intentForSongs(std::vector<SongEntry> const&) override {
    return boost::shared_ptr<ISongIntent>();
  }
  // True; writes "groupings trigger" to standard output on every call.
  bool hasGroupings() override;
  // Publishes the grouping and narrows the shown list to its songs (the
  // default grouping shows the whole list).
  void setSelectedGrouping(SongGrouping grouping) override;
  // Limits the groupings, not the shown list.
  void setFilterPredicate(SongPredicate const& predicate) override;

  std::vector<std::string> const& keys() const { return _keys; }

  // The groupings of entries under keys and filter, merged and ordered as
  // published. Pure: runs on the caller's thread.
  static std::vector<SongGrouping> computeGroupings(
      std::vector<SongEntry> const& entries, std::vector<std::string> const& keys,
      SongPredicate const& filter);

 private:
  friend class Base::SharedFromThis<GroupedPlaylist>;

  GroupedPlaylist(boost::shared_ptr<SortedSongArray> const& source,
                  std::string const& name, std::vector<std::string> const& keys);

  static void runRecalculation(std::int32_t generation,
                               boost::weak_ptr<GroupedPlaylist> const& weak,
                               std::vector<std::string> const& keys,
                               SongPredicate const& filter);

  std::string _name;
  std::string _id;
  boost::shared_ptr<ISongArray> _songArray;
  std::vector<std::string> _keys;
  std::atomic<std::int32_t> _generation{0};
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_GROUPED_PLAYLIST_H_

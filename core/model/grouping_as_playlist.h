// One grouping of a grouped playlist presented as a playlist of its own (the
// phone layout lists artists this way). All of them share the grouped
// playlist's id and shown list: asking one for its songs selects its
// grouping on the grouped playlist.
//
// Thread safety: main thread, as every playlist.
#ifndef TULK_CORE_MODEL_GROUPING_AS_PLAYLIST_H_
#define TULK_CORE_MODEL_GROUPING_AS_PLAYLIST_H_

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/model/grouped_playlist.h"

namespace Tulk {

class GroupingAsPlaylist : public IPlaylist {
 public:
  static boost::shared_ptr<GroupingAsPlaylist> create(
      boost::shared_ptr<GroupedPlaylist> const& grouped, SongGrouping const& grouping);

  // The grouped playlist's id.
  std::string id() override { return _groupedPlaylist->id(); }
  // The grouping's title.
  std::string name() override { return _grouping.title(); }
  void setName(std::string const&) override {}
  // Selects this grouping on the grouped playlist when another is
  // selected, then answers the grouped playlist's list.
  boost::shared_ptr<ISongArray> songArray() override;
  boost::shared_ptr<ISongIntent> intentForSongs(std::vector<SongEntry> const&) override {
    return boost::shared_ptr<ISongIntent>();
  }
  // The first album's cover; empty when the grouping has no albums.
  boost::shared_ptr<PromisedImage> artwork() override;
  // The session the grouping's songs come from, when only one.
  boost::shared_ptr<ISession> session() override;

  SongGrouping const& grouping() const { return _grouping; }

 private:
  GroupingAsPlaylist(boost::shared_ptr<GroupedPlaylist> const& grouped,
                     SongGrouping const& grouping);

  boost::shared_ptr<GroupedPlaylist> _groupedPlaylist;
  SongGrouping _grouping;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_GROUPING_AS_PLAYLIST_H_

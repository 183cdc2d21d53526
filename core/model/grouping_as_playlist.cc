/*
 * Presents one grouping as a playlist by selecting it in the grouped playlist and handing out that
 * playlist's own song array.
 */
#include "core/model/grouping_as_playlist.h"

#include "core/contracts/promised_image.h"

namespace Tulk {

boost::shared_ptr<GroupingAsPlaylist> GroupingAsPlaylist::create(
    boost::shared_ptr<GroupedPlaylist> const& grouped, SongGrouping const& grouping) {
  return boost::shared_ptr<GroupingAsPlaylist>(new GroupingAsPlaylist(grouped, grouping));
}

GroupingAsPlaylist::GroupingAsPlaylist(boost::shared_ptr<GroupedPlaylist> const& grouped,
                                       SongGrouping const& grouping)
    : IPlaylist(grouped->IPlaylist::session()),
      _groupedPlaylist(grouped),
      _grouping(grouping) {}

boost::shared_ptr<ISongArray> GroupingAsPlaylist::songArray() {
  // Selecting only on a difference avoids setting the filter again on every call. The array is
  // shared, so a later selection of another grouping changes what earlier callers see.
  if (_groupedPlaylist->selectedGrouping().lastValue() != _grouping) {
    _groupedPlaylist->setSelectedGrouping(_grouping);
  }
  return _groupedPlaylist->songArray();
}

boost::shared_ptr<PromisedImage> GroupingAsPlaylist::artwork() {
  std::vector<boost::shared_ptr<PromisedImage>> const images = _grouping.images(0);
  return images.empty() ? boost::shared_ptr<PromisedImage>() : images.front();
}

boost::shared_ptr<ISession> GroupingAsPlaylist::session() {
  // The grouping's session, not the grouped playlist's, which is created without one.
  return _grouping.originatingSession();
}

}  // namespace Tulk

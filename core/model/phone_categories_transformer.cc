/*
 * Rebuilds a category list in one pass over the input, copying, renaming or splitting each
 * category as its type asks. The input vector is left as it was, and the new single-playlist
 * categories share the given playlists by pointer. Output follows input order except for "free",
 * which goes to the front.
 */
#include "core/model/phone_categories_transformer.h"

#include <boost/pointer_cast.hpp>

#include "core/model/grouped_playlist.h"
#include "core/model/grouping_as_playlist.h"
#include "core/model/i_playlist.h"

namespace Tulk {

namespace {

PlaylistCategory singlePlaylistCategory(boost::shared_ptr<IPlaylist> const& playlist,
                                        int type, bool isDefault) {
  PlaylistCategory category(playlist->name(), type, isDefault);
  // Set on the "all" and "free" categories alone; the "Artists" category below is built without it
  // because it holds one playlist per grouping.
  category.setSinglePlaylist(true);
  category.playlists().push_back(playlist);
  return category;
}

}  // namespace

std::vector<PlaylistCategory> PhoneCategoriesTransformer::transform(
    std::vector<PlaylistCategory> const& categories) {
  std::vector<PlaylistCategory> result;
  for (PlaylistCategory const& category : categories) {
    if (category.type() == PlaylistCategory::Library) {
      for (boost::shared_ptr<IPlaylist> const& playlist : category.playlists()) {
        if (!playlist) continue;
        std::string const id = playlist->id();
        if (id == "all") {
          result.push_back(
              singlePlaylistCategory(playlist, PlaylistCategory::Library, true));
        } else if (id == "free") {
          // Inserted at the front whatever came before it: with "all" listed first and "free"
          // second, the result still begins with the Catalogue category.
          result.insert(result.begin(), singlePlaylistCategory(
                                            playlist, PlaylistCategory::Catalogue, false));
        } else if (id == "GROUPED:artist") {
          PlaylistCategory artists("Artists", PlaylistCategory::Artists, false);
          boost::shared_ptr<GroupedPlaylist> const grouped =
              boost::dynamic_pointer_cast<GroupedPlaylist>(playlist);
          if (grouped) {
            for (SongGrouping const& grouping : grouped->groupings().lastValue()) {
              artists.playlists().push_back(GroupingAsPlaylist::create(grouped, grouping));
            }
          }
          // Pushed even when the cast failed or there are no groupings, so "Artists" can appear
          // with no playlists in it.
          result.push_back(artists);
        }
      }
    } else if (category.type() == PlaylistCategory::AutoPlaylists) {
      PlaylistCategory automatic(category);
      automatic.setName("Auto");
      result.push_back(automatic);
    } else {
      result.push_back(category);
    }
  }
  return result;
}

}  // namespace Tulk

/*
 * Builds sidebar groups whose icon follows from the type alone, whatever the name. Both
 * constructors leave the single-playlist flag off until its setter is called.
 */
#include "core/contracts/playlist_category.h"

#include <boost/make_shared.hpp>

#include "core/contracts/color.h"
#include "core/contracts/named_image.h"

namespace Tulk {

PlaylistCategory::PlaylistCategory()
    : _isDefault(false), _type(None), _singlePlaylist(false) {}

PlaylistCategory::PlaylistCategory(std::string const& name, int type,
                                   bool isDefault)
    : _name(name), _isDefault(isDefault), _type(type), _singlePlaylist(false) {
  // Type 4 gives "category-artists" and so an icon; type 0 or 9 gives an empty name, and the icon
  // pointer stays null.
  std::string const image = iconName(type);
  if (!image.empty()) {
    // The default colour is no colour: the painter draws the image untinted.
    _icon = boost::make_shared<Gui::NamedImage>(image, Gui::Color());
  }
}

// The names cannot be derived from the enumerators: Catalogue maps to "category-allaccess".
std::string PlaylistCategory::iconName(int type) {
  switch (type) {
    case Radio: return "category-radio";
    case Library: return "category-library";
    case Catalogue: return "category-allaccess";
    case Artists: return "category-artists";
    case UserPlaylists: return "category-playlists";
    case AutoPlaylists: return "category-star";
    default: return "";
  }
}

}  // namespace Tulk

// One group of the sidebar: a name, a type, its playlists in display order,
// whether the application selects it at start-up, and an icon.
//
// The type is the category's identity wherever categories are merged, looked
// up or re-selected: 1 radio stations, 2 library, 3 catalogue, 4 artists,
// 5 user playlists, 6 auto playlists; 0 (and any other value) stands for no
// category. There is no equality operator: compare types.
//
// Value type. Copies share the playlist objects and the icon object but not
// the playlist vector. Not synchronised: the holder guards it.
#ifndef TULK_CORE_CONTRACTS_PLAYLIST_CATEGORY_H_
#define TULK_CORE_CONTRACTS_PLAYLIST_CATEGORY_H_

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/contracts/i_paintable.h"

namespace Tulk {

class IPlaylist;

class PlaylistCategory {
 public:
  enum Type {
    None = 0,
    Radio = 1,
    Library = 2,
    Catalogue = 3,
    Artists = 4,
    UserPlaylists = 5,
    AutoPlaylists = 6
  };

  // No category: type 0, no name, no playlists, no icon.
  PlaylistCategory();
  // Types 1 to 6 get their untinted named icon; other types none.
  PlaylistCategory(std::string const& name, int type, bool isDefault);

  std::string name() const { return _name; }
  void setName(std::string const& name) { _name = name; }
  bool isDefault() const { return _isDefault; }
  int type() const { return _type; }
  std::vector<boost::shared_ptr<IPlaylist>>& playlists() { return _playlists; }
  std::vector<boost::shared_ptr<IPlaylist>> const& playlists() const {
    return _playlists;
  }
  void setSinglePlaylist(bool single) { _singlePlaylist = single; }
  bool singlePlaylist() const { return _singlePlaylist; }
  // Empty for types without an icon.
  boost::shared_ptr<Gui::IPaintable> const& icon() const { return _icon; }

  // The image name of a type's icon; "" when the type has none.
  static std::string iconName(int type);

 private:
  std::string _name;
  bool _isDefault;
  std::vector<boost::shared_ptr<IPlaylist>> _playlists;
  int _type;
  bool _singlePlaylist;
  boost::shared_ptr<Gui::IPaintable> _icon;
};

}  // namespace Tulk

#endif  // TULK_CORE_CONTRACTS_PLAYLIST_CATEGORY_H_

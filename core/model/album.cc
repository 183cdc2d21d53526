/*
 * Compares names byte for byte: "Live" and "live" are different albums.
 */
#include "core/model/album.h"

namespace Tulk {

bool Album::isEqual(IAlbum const* other) const {
  Album const* album = dynamic_cast<Album const*>(other);
  return album && album->_name == _name;
}

}  // namespace Tulk

// The album-art store as the song model asks it for covers: each call
// answers at once with a promise that the image fills later. The cache
// behind it (files, downloads, trimming) is the application's.
//
// Thread safety: callable from any thread.
#ifndef TULK_CORE_CONTRACTS_ALBUM_ART_STASH_H_
#define TULK_CORE_CONTRACTS_ALBUM_ART_STASH_H_

#include <string>

#include <boost/shared_ptr.hpp>

#include "core/contracts/promised_image.h"

namespace Tulk {

class ISong;

class AlbumArtStash {
 public:
  virtual ~AlbumArtStash() {}

  // The cover of artist / album / title at least size pixels wide.
  virtual boost::shared_ptr<PromisedImage> art(std::string const& artist,
                                               std::string const& album,
                                               std::string const& title,
                                               std::string const& url,
                                               long size) = 0;
  // The song's album art; the "noart" image for a song with neither artist
  // nor art URL; an empty promise without a song.
  virtual boost::shared_ptr<PromisedImage> artForSong(
      boost::shared_ptr<ISong> const& song, long size) = 0;
};

}  // namespace Tulk

#endif  // TULK_CORE_CONTRACTS_ALBUM_ART_STASH_H_

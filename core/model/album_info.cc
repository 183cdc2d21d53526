/*
 * Normalises both names once, at construction, so that ordering and equality compare the same
 * stored strings and agree on duplicates.
 */
#include "core/model/album_info.h"

#include "core/base/global_locale.h"
#include "core/model/music_sort.h"

namespace Tulk {

AlbumInfo::AlbumInfo(std::string const& artist, std::string const& album,
                     std::string const& albumArtUrl)
    : _artist(artist),
      _album(album),
      _albumArtUrl(albumArtUrl),
      _artistNorm(Base::lowercase(MusicSort::strip(artist))),
      _albumNorm(Base::lowercase(MusicSort::strip(album))) {}

bool AlbumInfo::operator<(AlbumInfo const& other) const {
  // Only a tie between artists lets the album decide.
  int byArtist = _artistNorm.compare(other._artistNorm);
  if (byArtist != 0) return byArtist < 0;
  return _albumNorm < other._albumNorm;
}

// The art URL takes no part: albums differing only there are equal.
bool AlbumInfo::operator==(AlbumInfo const& other) const {
  return _artistNorm == other._artistNorm && _albumNorm == other._albumNorm;
}

}  // namespace Tulk

// An album as a grouping shows it: artist, album and art URL, ordered and
// de-duplicated by the lower-cased, article-free names (so 'The Band'/'Live'
// and 'band'/'live' are one album).
//
// Value type; needs Base::initGlobalLocale to have run.
#ifndef TULK_CORE_MODEL_ALBUM_INFO_H_
#define TULK_CORE_MODEL_ALBUM_INFO_H_

#include <string>

namespace Tulk {

class AlbumInfo {
 public:
  AlbumInfo(std::string const& artist, std::string const& album,
            std::string const& albumArtUrl);

  std::string const& artist() const { return _artist; }
  std::string const& album() const { return _album; }
  std::string const& albumArtUrl() const { return _albumArtUrl; }

  // By normalised artist, then normalised album, byte-wise.
  bool operator<(AlbumInfo const& other) const;
  bool operator==(AlbumInfo const& other) const;

 private:
  std::string _artist;
  std::string _album;
  std::string _albumArtUrl;
  std::string _artistNorm;
  std::string _albumNorm;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_ALBUM_INFO_H_

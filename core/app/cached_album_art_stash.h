// The program's album-art stash: asked for the art of a song or an album,
// hands out a promised image at once and fills it later from, in this order, the
// image files of the on-disk cache folder, the art address the service gave
// the song, and a Last.fm lookup; "noart" when nothing is found.
//
// Requests for one album share one promise while somebody holds it; a
// larger request raises the shared promise's size and only looks further on
// Last.fm. The stash keeps promises weakly: a dropped promise ends the work
// still queued for it.
//
// Cache files: one per key, named key + ".jpg" (JPEG bytes), key + ".png"
// (PNG bytes) or the key alone (other image formats), found by exact name.
// Only bytes that read as an image are delivered from a download or cached;
// a cached file that is no image is deleted and fetched again. The folder is
// trimmed to the byte limit (100,000,000 by default), least recently used
// files first.
//
// Thread safety: art and artForSong may be called from any thread. Disk
// reads, downloads and Last.fm lookups each run on a serial executor of
// their own; deliveries happen on those executors' threads.

#ifndef TULK_CORE_APP_CACHED_ALBUM_ART_STASH_H_
#define TULK_CORE_APP_CACHED_ALBUM_ART_STASH_H_

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/weak_ptr.hpp>

#include "core/contracts/album_art_stash.h"
#include "core/contracts/i_file_manager.h"
#include "core/contracts/image_to_deliver.h"
#include "core/base/serial_executor.h"
#include "core/model/song.h"

namespace Tulk {

class CachedAlbumArtStash
    : public AlbumArtStash,
      public boost::enable_shared_from_this<CachedAlbumArtStash> {
 public:
  static long const kDefaultByteLimit = 100000000;

  // The folder must exist; files is used from the stash's executors.
  CachedAlbumArtStash(std::string const& folder,
                boost::shared_ptr<IFileManager> const& files,
                long byteLimit = kDefaultByteLimit);
  ~CachedAlbumArtStash() override;

  CachedAlbumArtStash(CachedAlbumArtStash const&) = delete;
  CachedAlbumArtStash& operator=(CachedAlbumArtStash const&) = delete;

  // The art of an album (or, without album, of the artist's song title);
  // size is the wanted edge in pixels, 0 for any. Returns at once. Must be
  // called on an object owned by a boost::shared_ptr.
  boost::shared_ptr<PromisedImage> art(std::string const& artist,
                                       std::string const& album,
                                       std::string const& title,
                                       std::string const& url,
                                       long size) override;
  // The art of the song: its "albumArtUrlHigh" for sizes above 0 when set,
  // else its "albumArtUrl". No song: a promise that stays empty. A song
  // with neither artist nor address: "noart" at once.
  boost::shared_ptr<PromisedImage> artForSong(
      boost::shared_ptr<ISong> const& song, long size) override;

  // Delivers the named image "noart" when the promise holds no image yet.
  static void deliverNoArt(ImageToDeliver& promise);

  // The readable part of a key: lower-cased, every byte other than an ASCII
  // letter or digit replaced by '_'.
  static std::string fileNamePart(std::string const& text);
  // artist-album, or artist--title without an album. Texts that lost bytes
  // to '_' (or were cut short) get a short hash of their lower-cased text
  // appended, so that different names never share a file.
  static std::string cacheKey(std::string const& artist,
                              std::string const& album,
                              std::string const& title);
  // The file name for downloaded bytes of the key.
  static std::string fileNameFor(std::string const& key,
                                 std::vector<char> const& bytes);

 private:
  struct Request;

  void diskStep(Request request);
  static void downloadStep(Request const& request, std::string const& url);
  static void lastFmStep(Request const& request);
  static void lookUpAt(Request const& request, int64_t size);
  // The cached bytes of the key (any of its names); empty when none.
  static std::vector<char> readCached(Request const& request);
  static void deleteCached(Request const& request);

  Base::SerialExecutor _diskExecutor;
  Base::SerialExecutor _downloadExecutor;
  Base::SerialExecutor _lastFmExecutor;
  boost::mutex _pendingMutex;
  std::unordered_map<std::string, boost::weak_ptr<ImageToDeliver>> _pending;
  std::string const _folder;
  boost::shared_ptr<IFileManager> const _files;
  long const _byteLimit;
};

}  // namespace Tulk

#endif  // TULK_CORE_APP_CACHED_ALBUM_ART_STASH_H_

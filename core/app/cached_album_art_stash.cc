/*
 * Fills a promised image in steps that run on three serial executors. art() finds or makes the
 * promise under the pending map's lock and queues diskStep, which delivers cached bytes or queues
 * downloadStep for the song's address, and queues lastFmStep when the known picture is too small.
 * Each step works on its own copy of the Request and holds the promise weakly, so it can stop once
 * nobody waits. Deliveries go through one process-wide mutex, so "noart" never replaces a picture.
 */
#include "core/app/cached_album_art_stash.h"

#include <algorithm>
#include <climits>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/lock_guard.hpp>

#include "core/app/bitmap_image.h"
#include "core/app/last_fm_service.h"
#include "core/contracts/named_image.h"
#include "core/base/global_locale.h"
#include "core/base/md5.h"
#include "core/contracts/downloads.h"

namespace Tulk {

namespace {

// A file name must stay well under the file system's 255 bytes.
std::size_t const kMaxPartBytes = 64;
// The longest name comes from a lossy key without album: 64 + 2 hyphens + 64 + 1 hyphen + 8 digits
// + 4 for the suffix = 143 bytes.
std::size_t const kHashDigits = 8;

bool isAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9');
}

// Keeps a check-and-deliver of "noart" from overwriting a picture that
// another executor delivers at the same moment.
boost::mutex& deliveryMutex() {
  // Allocated and never deleted, so an executor thread that still delivers while static objects
  // are destroyed finds a live mutex.
  static boost::mutex* mutex = new boost::mutex;
  return *mutex;
}

void deliverBitmap(ImageToDeliver& promise, std::vector<char> const& bytes) {
  boost::lock_guard<boost::mutex> lock(deliveryMutex());
  promise.deliver(boost::make_shared<Gui::BitmapImage>(bytes.begin(), bytes.end()));
}

// A part of the key; lossy is set when bytes were replaced or cut off.
std::string keyPart(std::string const& text, bool& lossy) {
  std::string part = CachedAlbumArtStash::fileNamePart(text);
  // A '_' already in the text counts too: "a b" and "a_b" both give "a_b", and only the hash keeps
  // them apart.
  if (part.find('_') != std::string::npos) lossy = true;
  if (part.size() > kMaxPartBytes) {
    // The part is pure ASCII by now, so the cut cannot split a character.
    part.resize(kMaxPartBytes);
    lossy = true;
  }
  return part;
}

// The suffixes fileNameFor can append, in the order readCached tries them. A format added there
// must be added here, or its files are neither found nor deleted.
std::string const kNames[] = {".jpg", ".png", ""};

}  // namespace

struct CachedAlbumArtStash::Request {
  bool reuse = false;
  std::string folder;
  boost::shared_ptr<IFileManager> files;
  long byteLimit = 0;
  int64_t size = 0;
  std::string key;
  // Edge lengths of the picture already at hand; 0 means none is known and leads to a Last.fm
  // lookup.
  int64_t knownWidth = 0;
  int64_t knownHeight = 0;
  boost::weak_ptr<ImageToDeliver> promise;
  // Set when the disk gave no picture, cleared once a download is queued. Still true in
  // lastFmStep, it means that the song had no address either.
  bool needsDownload = false;
  std::string url, artist, album, title;
};

CachedAlbumArtStash::CachedAlbumArtStash(std::string const& folder,
                             boost::shared_ptr<IFileManager> const& files,
                             long byteLimit)
    : _folder(folder), _files(files), _byteLimit(byteLimit) {}

CachedAlbumArtStash::~CachedAlbumArtStash() {}

std::string CachedAlbumArtStash::fileNamePart(std::string const& text) {
  std::string part = Base::lowercase(text);
  for (char& c : part) {
    // Works byte by byte, so a UTF-8 character of two bytes becomes two '_'.
    if (!isAsciiAlnum(c)) c = '_';
  }
  return part;
}

std::string CachedAlbumArtStash::cacheKey(std::string const& artist,
                                    std::string const& album,
                                    std::string const& title) {
  bool lossy = false;
  std::string key = keyPart(artist, lossy) + "-" + keyPart(album, lossy);
  // The hash covers the whole texts, not the cut parts, and the zero byte keeps "ab" + "c" apart
  // from "a" + "bc".
  std::string normalised = Base::lowercase(artist) + '\0' + Base::lowercase(album);
  // With an album the title is left out, so all songs of the album share one file and one promise.
  if (album.empty() && !title.empty()) {
    key += "-" + keyPart(title, lossy);
    normalised += '\0' + Base::lowercase(title);
  }
  // "AC/DC" with "Live" gives "ac_dc-live-" and 8 hash digits; "Abba" with "Gold" stays
  // "abba-gold".
  if (lossy) key += "-" + md5Hex(normalised).substr(0, kHashDigits);
  return key;
}

std::string CachedAlbumArtStash::fileNameFor(std::string const& key,
                                       std::vector<char> const& bytes) {
  unsigned char const* b = reinterpret_cast<unsigned char const*>(bytes.data());
  if (bytes.size() >= 2 && b[0] == 0xFF && b[1] == 0xD8) return key + ".jpg";
  if (bytes.size() >= 4 && b[0] == 0x89 && b[1] == 0x50 && b[2] == 0x4E &&
      b[3] == 0x47) {
    return key + ".png";
  }
  return key;
}

void CachedAlbumArtStash::deliverNoArt(ImageToDeliver& promise) {
  boost::lock_guard<boost::mutex> lock(deliveryMutex());
  // The check and the delivery need the same lock: a picture arriving between them would be
  // overwritten.
  if (promise.image()) return;
  promise.deliver(boost::make_shared<Gui::NamedImage>("noart"));
}

boost::shared_ptr<PromisedImage> CachedAlbumArtStash::artForSong(
    boost::shared_ptr<ISong> const& song, long size) {
  if (!song) return boost::make_shared<PromisedImage>();
  std::string const artist = song->stringForKey("artist");
  std::string const album = song->stringForKey("album");
  std::string url = song->stringForKey("albumArtUrl");
  if (size > 0) {
    std::string const high = song->stringForKey("albumArtUrlHigh");
    if (!high.empty()) url = high;
  }
  // An address alone is enough to go on, since the picture can be fetched without an artist.
  if (!artist.empty() || !url.empty()) {
    return art(artist, album, song->stringForKey("title"), url, size);
  }
  boost::shared_ptr<ImageToDeliver> promise =
      boost::make_shared<ImageToDeliver>(size);
  deliverNoArt(*promise);
  return promise;
}

boost::shared_ptr<PromisedImage> CachedAlbumArtStash::art(std::string const& artist,
                                                    std::string const& album,
                                                    std::string const& title,
                                                    std::string const& url,
                                                    long size) {
  Request request;
  request.key = cacheKey(artist, album, title);
  boost::shared_ptr<ImageToDeliver> promise;
  {
    // Held from the search to the insertion, so two callers asking for the same key at once cannot
    // make two promises.
    boost::lock_guard<boost::mutex> lock(_pendingMutex);
    auto found = _pending.find(request.key);
    if (found != _pending.end()) {
      promise = found->second.lock();
      // The earlier request already looks for a picture at least this large, so nothing is queued.
      if (promise && promise->size() >= size) return promise;
      if (promise) {
        request.reuse = true;
        // The old wanted size stands in for the picture's size. Going from 300 to 600, diskStep
        // skips the disk, sees 300 < 600 and asks Last.fm.
        request.knownWidth = request.knownHeight = promise->size();
        promise->setSize(size);
      } else {
        // emplace leaves an existing entry alone, so the expired one must go first.
        _pending.erase(found);
      }
    }
    if (!promise) {
      promise = boost::make_shared<ImageToDeliver>(size);
      _pending.emplace(request.key, promise);
    }
  }
  request.folder = _folder;
  request.files = _files;
  request.byteLimit = _byteLimit;
  request.size = size;
  request.promise = promise;
  request.url = url;
  request.artist = artist;
  request.album = album;
  request.title = title;
  // The bound shared pointer keeps the stash, and with it the executors diskStep queues on, alive
  // until the task has run.
  _diskExecutor.addTask(
      boost::bind(&CachedAlbumArtStash::diskStep, shared_from_this(), request));
  return promise;
}

std::vector<char> CachedAlbumArtStash::readCached(Request const& request) {
  for (std::string const& suffix : kNames) {
    std::vector<char> bytes =
        request.files->readFile(request.folder, request.key + suffix);
    // An empty file counts as missing, and the next name is tried.
    if (!bytes.empty()) return bytes;
  }
  return std::vector<char>();
}

void CachedAlbumArtStash::deleteCached(Request const& request) {
  for (std::string const& suffix : kNames) {
    request.files->deleteFile(request.folder, request.key + suffix);
  }
}

void CachedAlbumArtStash::diskStep(Request request) {
  // Nobody waits for it any more (its cell scrolled out of view, say): the
  // requests behind it go first.
  if (request.promise.expired()) return;
  if (!request.reuse) {
    std::vector<char> const bytes = readCached(request);
    if (bytes.empty()) {
      request.needsDownload = true;
    } else {
      unsigned long width = 0;
      unsigned long height = 0;
      request.files->imageSize(bytes, width, height);
      request.knownWidth = static_cast<int64_t>(width);
      request.knownHeight = static_cast<int64_t>(height);
      if (width == 0 || height == 0) {
        // No image (an error page cached by an earlier version, a damaged
        // file): it must not block the download that replaces it.
        deleteCached(request);
        request.needsDownload = true;
      } else {
        boost::shared_ptr<ImageToDeliver> promise = request.promise.lock();
        if (!promise) return;
        deliverBitmap(*promise, bytes);
      }
    }
    // Runs after the read, so the trim cannot remove the file this request was about to use.
    request.files->trimDirectory(request.folder, request.byteLimit);
  }

  if (request.needsDownload && !request.url.empty()) {
    // Cleared before the request is copied into the tasks, so that lastFmStep skips its quick
    // small lookup when an address is being tried.
    request.needsDownload = false;
    _downloadExecutor.addTask(
        boost::bind(&CachedAlbumArtStash::downloadStep, request, request.url));
  } else {
    boost::shared_ptr<ImageToDeliver> promise = request.promise.lock();
    if (!promise) return;
    // Also reached after a cached picture was delivered or for a raised size; an image already in
    // the promise then stays.
    deliverNoArt(*promise);
  }

  // The longer edge decides: a 500 x 300 picture satisfies 400 but not 600. The checks for 0
  // matter when size is 0, where a miss would otherwise pass as big enough. After a miss Last.fm
  // is thus asked even if a download was queued.
  bool const bigEnough = request.knownWidth > 0 && request.knownHeight > 0 &&
                         std::max(request.knownWidth, request.knownHeight) >=
                             request.size;
  if (!bigEnough) {
    _lastFmExecutor.addTask(boost::bind(&CachedAlbumArtStash::lastFmStep, request));
  }
}

// Runs on the download executor for the song's address and on the Last.fm executor for a looked-up
// one, so two calls may overlap.
void CachedAlbumArtStash::downloadStep(Request const& request,
                                 std::string const& url) {
  if (request.promise.expired()) return;
  boost::shared_ptr<IDownloader> download = createGetDownloader(url);
  download->start();
  download->waitFinished();
  // Nothing is delivered on failure: the Last.fm lookup, queued after every disk miss, ends with
  // "noart" if no picture came.
  if (download->hasFailed() || !download->isFinished()) return;

  std::vector<char> bytes;
  download->access(0, [&bytes](char const* data, int count) {
    if (count > 0) bytes.assign(data, data + count);
  });
  // An error page or a cut-off file is no picture: neither shown nor kept.
  unsigned long width = 0;
  unsigned long height = 0;
  request.files->imageSize(bytes, width, height);
  if (width == 0 || height == 0) return;

  // The bytes are cached even if the promise was dropped during the transfer, so the next request
  // finds them on disk.
  if (boost::shared_ptr<ImageToDeliver> promise = request.promise.lock()) {
    deliverBitmap(*promise, bytes);
  }
  // Clears the key's other names first: an old .jpg would be found before a new .png.
  deleteCached(request);
  request.files->writeFile(request.folder, fileNameFor(request.key, bytes),
                           bytes);
}

void CachedAlbumArtStash::lastFmStep(Request const& request) {
  if (request.promise.expired()) return;
  if (request.needsDownload) {
    // Nothing on disk and no address: a small picture first, quickly.
    lookUpAt(request, 0);
    if (request.promise.expired()) return;
  }
  lookUpAt(request, request.size);
}

void CachedAlbumArtStash::lookUpAt(Request const& request, int64_t size) {
  // Clamped to 0..INT_MAX before the cast, as the wanted size may not fit an int.
  int const pixels =
      static_cast<int>(std::min<int64_t>(std::max<int64_t>(size, 0), INT_MAX));
  std::string const url = LastFmService::getAlbumArtUrlForArtist(
      request.artist, request.album, request.title, pixels, request.promise);
  if (!url.empty()) downloadStep(request, url);
  if (boost::shared_ptr<ImageToDeliver> promise = request.promise.lock()) {
    deliverNoArt(*promise);
  }
}

}  // namespace Tulk

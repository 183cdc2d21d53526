/*
 * Checks CachedAlbumArtStash from two sides: the file names it derives from artist, album and
 * title, and the path a cover request takes through the disk folder, the given address and Last.fm
 * until its promise holds a picture or the noart image. Small builders make byte strings with just
 * enough header to read as images of a chosen size. The fixture gives each test its own scratch
 * folder and stash, and counts the requests that reach the local server and Last.fm. Delivery
 * happens in the background, so tests first wait with eventually, and call settle before asserting
 * that something did not happen.
 */
#include "core/app/cached_album_art_stash.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <condition_variable>
#include <mutex>
#include <set>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "core/app/bitmap_image.h"
#include "core/contracts/named_image.h"
#include "core/base/global_locale.h"
#include "core/base/md5.h"
#include "core/linux/posix_file_manager.h"
#include "tests/app/last_fm_test_env.h"
#include "tests/support/download_test_util.h"

namespace Tulk {
namespace {

std::string bigEndian(unsigned long value, int bytes) {
  std::string out;
  // Starts with the highest byte, so bigEndian(300, 2) gives 0x01 0x2C. Bits above the requested
  // width are dropped.
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

// Headers that read as images of the given size, padded to a length.
std::string png(unsigned long w, unsigned long h, std::size_t length = 64) {
  std::string bytes = std::string("\x89PNG\r\n\x1a\n", 8) + bigEndian(13, 4) + "IHDR" +
                      bigEndian(w, 4) + bigEndian(h, 4);
  // The larger of the two lengths is used, so a small length never cuts into the 24 header bytes.
  // The filler has no meaning beyond reaching a byte count that the trimming tests can add up.
  bytes.resize(std::max(length, bytes.size()), '\x01');
  return bytes;
}

std::string jpeg(unsigned long w, unsigned long h, std::size_t length = 64) {
  // Each segment length counts its own two bytes: 4 covers itself and "JF", after which a reader
  // finds the FF C0 frame header that carries the size. Height comes before width there, the
  // reverse of PNG and GIF, and each has only 16 bits.
  std::string bytes = std::string("\xFF\xD8\xFF\xE0", 4) + bigEndian(4, 2) + "JF" +
                      std::string("\xFF\xC0", 2) + bigEndian(11, 2) + "\x08" +
                      bigEndian(h, 2) + bigEndian(w, 2);
  bytes.resize(std::max(length, bytes.size()), '\x02');
  return bytes;
}

std::string gif(unsigned long w, unsigned long h) {
  // GIF stores its sizes low byte first, so bigEndian cannot be used: a width of 300 is written as
  // 0x2C 0x01.
  return std::string("GIF89a") + static_cast<char>(w & 0xFF) + static_cast<char>(w >> 8) +
         static_cast<char>(h & 0xFF) + static_cast<char>(h >> 8) + std::string(20, '\0');
}

// A song backed by a plain map of strings. A missing key reads as an empty string, which is how a
// test leaves out the artist, album or address; numbers read as zero and saving does nothing.
class Song : public ISong {
 public:
  explicit Song(std::map<std::string, std::string> const& values) : _values(values) {}
  void setString(std::string const& key, std::string const& value) override {
    _values[key] = value;
  }
  std::string id() const override { return "id"; }
  std::string stringForKey(std::string const& key) const override {
    auto found = _values.find(key);
    return found == _values.end() ? std::string() : found->second;
  }
  uint64_t uintForKey(std::string const&) const override { return 0; }
  float floatForKey(std::string const&) const override { return 0; }
  void setUint(std::string const&, unsigned long long const&) override {}
  void setFloat(std::string const&, float const&) override {}
  void save() override {}
  boost::shared_ptr<ISession> session() const override { return {}; }
  boost::shared_ptr<IPlaybackData> playbackData() const override { return {}; }

 private:
  std::map<std::string, std::string> _values;
};

// Returns an empty string both when the promise has no image yet and when its image is not a
// bitmap, such as noart. A non-empty result therefore means that a real picture was delivered.
std::string bytesOf(PromisedImage const& promise) {
  auto bitmap = boost::dynamic_pointer_cast<Gui::BitmapImage>(promise.image());
  return bitmap ? std::string(bitmap->data().begin(), bitmap->data().end()) : std::string();
}

// False while the promise has no image at all, so waiting on this also waits for the request to
// reach an outcome.
bool isNoArt(PromisedImage const& promise) {
  auto named = boost::dynamic_pointer_cast<Gui::NamedImage>(promise.image());
  return named && named->name() == "noart";
}

// The key is lowercased, and each byte outside the allowed set becomes one underscore, so a
// two-byte UTF-8 letter gives two. Names changed in this way can collide, which is why a hash
// follows them. Upper and lower case É both read as two underscores, so the equality check further
// down holds only if the hash is taken from text whose case is already folded.
TEST(AlbumArtKey, ReadableAndNeverShared) {
  Base::initGlobalLocale();
  struct Case {
    char const* artist;
    char const* album;
    char const* title;
    char const* readable;  // the key, less a hash when one follows
    bool hashed;
  } const cases[] = {
      {"Ab", "X", "Cd", "ab-x", false},  // the title only counts without album
      {"Ab", "", "Cd", "ab--cd", false},
      {"AB", "XY", "", "ab-xy", false},
      {"Ab", "", "", "ab-", false},
      {"Ab/Cd", "Ef Gh", "", "ab_cd-ef_gh", true},
      {"D\xC3\xA9j\xC3\xA0", "", "Vu", "d__j__--vu", true},
      {"\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE", "X", "", "________-x", true},
  };
  for (Case const& c : cases) {
    std::string const key = CachedAlbumArtStash::cacheKey(c.artist, c.album, c.title);
    std::string const readable = c.readable;
    EXPECT_EQ(key.substr(0, readable.size()), readable) << key;
    // The hash suffix takes nine characters: "ab_cd-ef_gh" has 11, so its full key has 20. An
    // unhashed key must match the readable text in full, since the lengths are then equal.
    EXPECT_EQ(key.size(), readable.size() + (c.hashed ? 9 : 0)) << key;
    EXPECT_EQ(key.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_-"),
              std::string::npos)
        << key;
  }
  // Two names of one length in another script, and two spellings that
  // differ only by punctuation: files of their own.
  EXPECT_NE(CachedAlbumArtStash::cacheKey("\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE", "X", ""),
            CachedAlbumArtStash::cacheKey("\xD0\x9A\xD0\xBE\xD1\x84\xD0\xB5", "X", ""));
  // Slash and space both turn into an underscore, so both keys read "ab_cd-x" and only the hash
  // keeps them apart.
  EXPECT_NE(CachedAlbumArtStash::cacheKey("Ab/Cd", "X", ""), CachedAlbumArtStash::cacheKey("Ab Cd", "X", ""));
  // Case does not make a new album.
  EXPECT_EQ(CachedAlbumArtStash::cacheKey("\xC3\x89T\xC3\x89", "X", ""),
            CachedAlbumArtStash::cacheKey("\xC3\xA9t\xC3\xA9", "x", ""));
  // A very long name stays a usable file name and keeps its own file.
  std::string const longName(300, 'a');
  std::string const longKey = CachedAlbumArtStash::cacheKey(longName, longName, "");
  // The four extra characters leave room for an extension such as ".jpg" under the usual limit of
  // 255 bytes for a file name. Unshortened, the two names would already take 601 characters with
  // their dash.
  EXPECT_LT(longKey.size() + 4, 255u);
  // The names differ only in the 301st character, past the point where a shortened key can still
  // show it, so the difference has to survive in the hash.
  EXPECT_NE(longKey, CachedAlbumArtStash::cacheKey(longName + "b", longName, ""));
}

TEST(AlbumArtKey, FileNameFollowsTheBytes) {
  struct Case {
    std::string bytes;
    char const* name;
  } const cases[] = {
      {std::string("\xFF\xD8\xFF\xE0", 4), "k.jpg"},
      {std::string("\x89PNG\r\n", 6), "k.png"},
      {"GIF8", "k"},
      {std::string("\xFF", 1), "k"},
      {std::string("\x89PN", 3), "k"},
      {"", "k"},
  };
  // The extension comes from the leading bytes alone, and here even a bare signature is enough.
  // Data that is too short, empty or of another type such as GIF keeps the plain key as its name,
  // so a lookup has to consider that form as well.
  for (Case const& c : cases) {
    EXPECT_EQ(CachedAlbumArtStash::fileNameFor("k", std::vector<char>(c.bytes.begin(), c.bytes.end())),
              c.name);
  }
}

// The folder's files as PosixFileManager has them; a read of a name that
// begins with the held prefix waits until released, and the names read are
// logged.
class HeldFiles : public IFileManager {
 public:
  explicit HeldFiles(std::string const& heldPrefix) : _heldPrefix(heldPrefix) {}

  void release() {
    std::lock_guard<std::mutex> lock(_mutex);
    // The gate opens once and stays open: _held is never set again, so later reads of held names
    // pass straight through.
    _held = false;
    _wake.notify_all();
  }
  bool holding() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _holding;
  }
  std::vector<std::string> namesRead() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _read;
  }

  void trimDirectory(std::string const& folder, long maxBytes) override {
    _files.trimDirectory(folder, maxBytes);
  }
  std::vector<char> readFileWithPrefix(std::string const& folder,
                                       std::string const& prefix) override {
    return _files.readFileWithPrefix(folder, prefix);
  }
  void deleteFilesWithPrefix(std::string const& folder, std::string const& prefix) override {
    _files.deleteFilesWithPrefix(folder, prefix);
  }
  std::vector<char> readFile(std::string const& folder, std::string const& name) override {
    {
      std::unique_lock<std::mutex> lock(_mutex);
      // The name is logged before any waiting, so namesRead also lists a read that is still
      // blocked.
      _read.push_back(name);
      if (name.compare(0, _heldPrefix.size(), _heldPrefix) == 0) {
        _holding = true;
        // Waiting gives up the mutex, which is what lets the test thread call holding, namesRead
        // and release meanwhile. The predicate covers a release that came before the wait as well
        // as spurious wakeups.
        _wake.wait(lock, [this] { return !_held; });
        _holding = false;
      }
    }
    // Runs after the inner scope has dropped the lock, so slow disk access does not block the test
    // thread's queries.
    return _files.readFile(folder, name);
  }
  void deleteFile(std::string const& folder, std::string const& name) override {
    _files.deleteFile(folder, name);
  }
  void writeFile(std::string const& folder, std::string const& name,
                 std::vector<char> const& bytes) override {
    _files.writeFile(folder, name, bytes);
  }
  void imageSize(std::vector<char> const& bytes, unsigned long& width,
                 unsigned long& height) override {
    _files.imageSize(bytes, width, height);
  }

 private:
  PosixFileManager _files;
  std::string const _heldPrefix;
  std::mutex _mutex;
  std::condition_variable _wake;
  bool _held = true;
  bool _holding = false;
  std::vector<std::string> _read;
};

class CachedAlbumArtStashTest : public LastFmTestEnv {
 protected:
  void SetUp() override {
    LastFmTestEnv::SetUp();
    Base::initGlobalLocale();
    char const* scratch = ::getenv("TMPDIR");
    std::string pattern = std::string(scratch && scratch[0] ? scratch : "/tmp") + "/art-XXXXXX";
    // mkdtemp replaces the X characters inside the string itself, so pattern holds the real folder
    // name only after this call.
    ASSERT_NE(::mkdtemp(&pattern[0]), nullptr);
    _folder = pattern;
    _server.serveBytes("/flush.html", "<html>not a picture</html>", "text/html");
    _files = boost::make_shared<PosixFileManager>();
    makeStash(CachedAlbumArtStash::kDefaultByteLimit);
  }

  void TearDown() override {
    // The order matters: background work could still write into the folder or call the servers, so
    // it must be finished before the stash goes, the folder is deleted and the base class shuts
    // down.
    settle();  // nothing of this test is still under way
    _stash.reset();
    std::string const command = "rm -rf '" + _folder + "'";
    EXPECT_EQ(::system(command.c_str()), 0);
    LastFmTestEnv::TearDown();
  }

  void makeStash(long limit) {
    // Takes whatever _files holds at this moment, so a test that wants another file manager must
    // assign it first. The folder and its files carry over to the new stash.
    _stash = boost::make_shared<CachedAlbumArtStash>(_folder, _files, limit);
  }

  void put(std::string const& name, std::string const& bytes, time_t accessed = 0) {
    std::string const path = _folder + "/" + name;
    // The temporary stream is closed at the end of this statement, before the times are set. A
    // stream still open could write its data later and move the modification time again.
    std::ofstream(path, std::ios::binary) << bytes;
    if (accessed) {
      // Access and modification time get the same value, so the age is the same whichever one is
      // consulted. With accessed left at 0 the file keeps its fresh times.
      timespec const times[2] = {{accessed, 0}, {accessed, 0}};
      ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
  }

  std::set<std::string> filesOnDisk() {
    std::set<std::string> names;
    if (DIR* dir = ::opendir(_folder.c_str())) {
      while (dirent* entry = ::readdir(dir)) {
        std::string const name = entry->d_name;
        if (name != "." && name != "..") names.insert(name);
      }
      ::closedir(dir);
    }
    return names;
  }

  std::string fileBytes(std::string const& name) {
    std::ifstream in(_folder + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string serve(std::string const& path, std::string const& bytes) {
    _server.serveBytes(path, bytes, "image/jpeg");
    return _server.url(path);
  }

  std::size_t requestsTo(std::string const& path) { return _server.requestsTo(path).size(); }

  std::size_t lastFmCallsFor(std::string const& artist) {
    // Counts calls of every kind that name this artist. Tests use separate artist names, so the
    // lookups made by settle do not disturb their counts.
    std::size_t count = 0;
    for (auto const& call : _lastFm.calls()) {
      auto found = call.params.find("artist");
      if (found != call.params.end() && found->second == artist) ++count;
    }
    return count;
  }

  // Queues a request behind everything asked so far and waits until each of
  // the three executors has reached it: a request whose download yields no
  // picture, so that it writes nothing.
  void settle() {
    // A new number each time gives a new key, so neither a shared promise nor a cached file can
    // answer this request early and it has to pass through every step.
    std::string const artist = "Settle " + std::to_string(++_settled);
    std::size_t const downloads = requestsTo("/flush.html");
    // The promise is kept in a local variable until the wait is over, because work for a promise
    // that nobody holds is skipped and the wait would then fail.
    boost::shared_ptr<PromisedImage> promise =
        _stash->art(artist, "flush", "", _server.url("/flush.html"), 0);
    ASSERT_TRUE(eventually([&] {
      return requestsTo("/flush.html") > downloads && lastFmCallsFor(artist) > 0 &&
             isNoArt(*promise);
    }));
  }

  boost::shared_ptr<PromisedImage> art(std::string const& artist, std::string const& album,
                                       std::string const& url, int64_t size) {
    return _stash->art(artist, album, "", url, size);
  }

  std::string _folder;
  boost::shared_ptr<IFileManager> _files;
  boost::shared_ptr<CachedAlbumArtStash> _stash;
  int _settled = 0;
};

TEST_F(CachedAlbumArtStashTest, ACachedFileIsDeliveredWithoutARequest) {
  std::string const cover = png(120, 80);
  put("ann-known.png", cover);
  std::string const url = serve("/a.jpg", jpeg(300, 300));
  _lastFm.addAlbum("Ann", "Known", {{"mega", serve("/mega.jpg", jpeg(1500, 1500))}});
  struct Case {
    int64_t size;
    bool lookedUp;  // only when the file is smaller than wanted
  } const cases[] = {{0, false}, {120, false}, {121, true}};
  // The cover is 120 by 80, so a wanted size of 120 is met by the longer side and 121 is the first
  // that is not. That case comes last because its lookup may replace the cached file, which is
  // also why its bytes are not compared. Even then the song's own address stays unused.
  for (Case const& c : cases) {
    SCOPED_TRACE(c.size);
    std::size_t const calls = lastFmCallsFor("Ann");
    boost::shared_ptr<PromisedImage> promise = art("Ann", "Known", url, c.size);
    ASSERT_TRUE(eventually([&] { return !bytesOf(*promise).empty(); }));
    if (!c.lookedUp) {
      EXPECT_EQ(bytesOf(*promise), cover);
    }
    settle();
    EXPECT_EQ(requestsTo("/a.jpg"), 0u);
    EXPECT_EQ(lastFmCallsFor("Ann"), calls + (c.lookedUp ? 1 : 0));
  }
}

TEST_F(CachedAlbumArtStashTest, OnlyTheExactKeyIsReadOrReplaced) {
  std::string const other = jpeg(50, 50);
  // Both file names begin with the key "ann-x", so a lookup by bare prefix would wrongly deliver
  // one of them, and a delete by prefix would remove them.
  put("ann-xy.jpg", other);
  put("ann-x-and-more.png", png(10, 10));
  boost::shared_ptr<PromisedImage> promise = art("Ann", "X", "", 0);
  ASSERT_TRUE(eventually([&] { return isNoArt(*promise); }));
  settle();
  EXPECT_TRUE(isNoArt(*promise));

  // Requests for one album share a live promise, so the finished one must be let go before the
  // next call can start afresh.
  promise.reset();
  std::string const mine = jpeg(60, 60);
  promise = art("Ann", "X", serve("/x.jpg", mine), 0);
  ASSERT_TRUE(eventually([&] { return bytesOf(*promise) == mine; }));
  settle();
  EXPECT_EQ(filesOnDisk(), (std::set<std::string>{"ann-x.jpg", "ann-xy.jpg", "ann-x-and-more.png"}));
  EXPECT_EQ(fileBytes("ann-xy.jpg"), other);
}

TEST_F(CachedAlbumArtStashTest, ADownloadLeavesOneFileForItsKey) {
  struct Case {
    std::string bytes;
    char const* name;
  } const cases[] = {
      {jpeg(40, 40), "bob-b.jpg"}, {png(40, 40), "bob-b.png"}, {gif(40, 40), "bob-b"}};
  // Each round begins with a broken "bob-b.png". The PNG overwrites it under the same name, while
  // the JPEG and GIF get other names, so there the old file has to be removed for only one to
  // remain.
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    // A file of the key that is no picture gives way to the download.
    put("bob-b.png", "<html>gateway timeout</html>");
    boost::shared_ptr<PromisedImage> promise =
        art("Bob", "B", serve(std::string("/") + c.name, c.bytes), 0);
    ASSERT_TRUE(eventually([&] { return bytesOf(*promise) == c.bytes; }));
    settle();
    std::set<std::string> files = filesOnDisk();
    EXPECT_EQ(files, std::set<std::string>{c.name});
    EXPECT_EQ(fileBytes(c.name), c.bytes);
    ::unlink((_folder + "/" + c.name).c_str());
    _files = boost::make_shared<PosixFileManager>();  // forget the listing
    makeStash(CachedAlbumArtStash::kDefaultByteLimit);
  }
}

TEST_F(CachedAlbumArtStashTest, BytesThatAreNoImageAreNeitherShownNorKept) {
  std::string const url = serve("/error.jpg", "<html>Service unavailable</html>");
  boost::shared_ptr<PromisedImage> promise = art("Cy", "C", url, 0);
  ASSERT_TRUE(eventually([&] { return isNoArt(*promise) && requestsTo("/error.jpg") == 1; }));
  settle();
  EXPECT_TRUE(isNoArt(*promise));
  // Bytes of no known type would be stored under the bare key, so that is the name to look for.
  EXPECT_EQ(filesOnDisk().count("cy-c"), 0u);

  // The failure does not block a later download.
  promise.reset();
  std::string const cover = jpeg(64, 64);
  serve("/error.jpg", cover);
  promise = art("Cy", "C", url, 0);
  ASSERT_TRUE(eventually([&] { return bytesOf(*promise) == cover; }));
  settle();
  EXPECT_EQ(fileBytes("cy-c.jpg"), cover);
}

TEST_F(CachedAlbumArtStashTest, TheFolderIsTrimmedOldestFirst) {
  makeStash(1000);
  // The three files take 1200 bytes against a limit of 1000. Dropping the one with time 1000
  // leaves 800, so trimming stops there. They are written out of age order so that order of
  // creation cannot pass for age.
  put("old-1.jpg", std::string(400, 'a'), 1000);
  put("old-3.jpg", std::string(400, 'c'), 3000);
  put("old-2.jpg", std::string(400, 'b'), 2000);
  boost::shared_ptr<PromisedImage> promise = art("Dee", "D", "", 0);
  ASSERT_TRUE(eventually([&] { return isNoArt(*promise); }));
  // There is no settle before this check: the trim has to be complete by the time the promise
  // shows noart.
  EXPECT_EQ(filesOnDisk(), (std::set<std::string>{"old-2.jpg", "old-3.jpg"}));
}

TEST_F(CachedAlbumArtStashTest, RewritingAFileCountsItOnceWhenTrimming) {
  std::string const first = jpeg(30, 30, 300);
  std::string const second = jpeg(1500, 1500, 300);
  // The limit fits keep.jpg and one 300-byte cover exactly. If the rewritten cover were counted
  // twice, the total would be 1100 and keep.jpg, the oldest file, would be deleted.
  makeStash(500 + 300);
  put("keep.jpg", std::string(500, 'k'), 1000);
  _lastFm.addAlbum("Eve", "E", {{"mega", serve("/second.jpg", second)}});
  // The service's address and Last.fm's both land in "eve-e.jpg".
  boost::shared_ptr<PromisedImage> promise = art("Eve", "E", serve("/first.jpg", first), 1000);
  ASSERT_TRUE(eventually([&] {
    return requestsTo("/first.jpg") == 1 && requestsTo("/second.jpg") == 1;
  }));
  settle();
  settle();  // trims again, after both writes
  EXPECT_EQ(filesOnDisk(), (std::set<std::string>{"keep.jpg", "eve-e.jpg"}));
}

TEST_F(CachedAlbumArtStashTest, RequestsForOneAlbumShareAPromise) {
  std::string const url = serve("/f.jpg", jpeg(50, 50));
  boost::shared_ptr<PromisedImage> a = art("Fay", "F", url, 0);
  EXPECT_EQ(art("Fay", "F", url, 0), a);
  a.reset();

  boost::shared_ptr<PromisedImage> small = art("Fay", "G", url, 100);
  ASSERT_TRUE(eventually([&] { return !bytesOf(*small).empty(); }));
  settle();
  // The first album's download may have reached the address before its
  // promise went: count from here.
  std::size_t const lookups = lastFmCallsFor("Fay");
  std::size_t const fetches = requestsTo("/f.jpg");
  boost::shared_ptr<PromisedImage> large = art("Fay", "G", url, 300);
  // Asking for a larger size raises the size on the existing promise, so earlier holders receive
  // the better picture too. Repeating the request at 300 adds no further lookup, as the count
  // below shows.
  EXPECT_EQ(large, small);
  EXPECT_EQ(boost::dynamic_pointer_cast<ImageToDeliver>(large)->size(), 300);
  EXPECT_EQ(art("Fay", "G", url, 300), small);
  settle();
  // One look further on Last.fm; the disk and the address are not read again.
  EXPECT_EQ(lastFmCallsFor("Fay"), lookups + 1);
  EXPECT_EQ(requestsTo("/f.jpg"), fetches);
}

TEST_F(CachedAlbumArtStashTest, WithNothingToGoOnLastFmIsAskedSmallThenAtTheWantedSize) {
  std::string const small = jpeg(34, 34);
  std::string const large = jpeg(1500, 1500);
  _lastFm.addAlbum("Hal", "H", {{"small", serve("/small.jpg", small)},
                                {"mega", serve("/mega.jpg", large)}});
  boost::shared_ptr<PromisedImage> promise = art("Hal", "H", "", 1000);
  ASSERT_TRUE(eventually([&] { return bytesOf(*promise) == large; }));
  settle();
  std::vector<Standin::LastFm::Call> const calls = _lastFm.callsOf("album.getInfo");
  // Only a lower bound, because settle sends a lookup of its own to Last.fm. The first two calls
  // must still belong to this album.
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0].params.at("artist"), "Hal");
  EXPECT_EQ(calls[1].params.at("artist"), "Hal");
  EXPECT_EQ(requestsTo("/small.jpg"), 1u);
  EXPECT_EQ(requestsTo("/mega.jpg"), 1u);
  EXPECT_EQ(fileBytes("hal-h.jpg"), large);
  // Checked again after settling, so that a late small picture cannot have replaced the large one
  // in the promise or on disk.
  EXPECT_EQ(bytesOf(*promise), large);
}

TEST_F(CachedAlbumArtStashTest, SongsAskForTheirAddress) {
  // A null song still gets a usable promise, but one with no image, unlike a song without artist
  // and album, which gets noart.
  EXPECT_FALSE(_stash->artForSong(boost::shared_ptr<ISong>(), 0)->image());

  boost::shared_ptr<PromisedImage> blank = _stash->artForSong(
      boost::make_shared<Song>(std::map<std::string, std::string>{{"title", "T"}}), 100);
  EXPECT_TRUE(isNoArt(*blank));  // at once, on this thread

  std::string const low = serve("/low.jpg", jpeg(60, 60));
  std::string const high = serve("/high.jpg", jpeg(600, 600));
  struct Case {
    int64_t size;
    char const* path;
  } const cases[] = {{0, "/low.jpg"}, {1, "/high.jpg"}};
  // Size 0 selects the ordinary address and any size asked for, here 1, the high one. The size is
  // also part of the artist name, so the second case has its own key and cannot be served from the
  // first one's file.
  for (Case const& c : cases) {
    SCOPED_TRACE(c.size);
    boost::shared_ptr<ISong> song = boost::make_shared<Song>(std::map<std::string, std::string>{
        {"artist", "Gus " + std::to_string(c.size)},
        {"album", "G"},
        {"albumArtUrl", low},
        {"albumArtUrlHigh", high}});
    std::size_t const before = requestsTo(c.path);
    boost::shared_ptr<PromisedImage> promise = _stash->artForSong(song, c.size);
    ASSERT_TRUE(eventually([&] { return !bytesOf(*promise).empty(); }));
    EXPECT_EQ(requestsTo(c.path), before + 1);
  }
}

// A request whose promise nobody holds by its turn (a cover scrolled out of
// view) is skipped: the requests behind it are not kept waiting.
TEST_F(CachedAlbumArtStashTest, WorkForAPromiseNobodyHoldsAnyMoreIsSkipped) {
  auto const held = boost::make_shared<HeldFiles>("held-");
  _files = held;
  makeStash(CachedAlbumArtStash::kDefaultByteLimit);
  std::string const url = serve("/gone.jpg", jpeg(50, 50));
  _lastFm.addAlbum("Gone", "G", {{"mega", serve("/gone-mega.jpg", jpeg(1500, 1500))}});
  // The disk step is busy with the first request while the second is asked
  // for and dropped.
  boost::shared_ptr<PromisedImage> first = art("Held", "H", "", 0);
  // The second request may only be made once the first is known to be blocked. Otherwise it could
  // have its turn while its promise is still held.
  ASSERT_TRUE(eventually([&] { return held->holding(); }));
  art("Gone", "G", url, 1000).reset();
  held->release();
  ASSERT_TRUE(eventually([&] { return isNoArt(*first); }));
  // The checks below are all about things that did not happen. They prove something only once a
  // later request has passed through every step, because by then the dropped one has had its turn.
  settle();
  for (std::string const& name : held->namesRead()) EXPECT_NE(name.rfind("gone-g", 0), 0u) << name;
  EXPECT_EQ(requestsTo("/gone.jpg"), 0u);
  EXPECT_EQ(lastFmCallsFor("Gone"), 0u);
}

}  // namespace
}  // namespace Tulk

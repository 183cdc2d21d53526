// Doubles for the album browser tests: an album-art stash that records
// every request and lets the test deliver covers, one that fetches covers
// one at a time in the order asked, as the program's does, a playlist whose
// groupings the test publishes, and groupings made from album names.
#ifndef TULK_TESTS_GUI_ALBUMS_ALBUM_DOUBLES_H_
#define TULK_TESTS_GUI_ALBUMS_ALBUM_DOUBLES_H_

#include <string>
#include <vector>

#include <QBuffer>
#include <QImage>

#include <boost/make_shared.hpp>

#include "core/contracts/album_art_stash.h"
#include "core/app/bitmap_image.h"
#include "core/contracts/image_to_deliver.h"
#include "core/model/i_playlist.h"
#include "core/model/song_grouping.h"

namespace Tulk {

class RecordingStash : public AlbumArtStash {
 public:
  struct Request {
    std::string album;
    long size;
    boost::shared_ptr<ImageToDeliver> promise;
  };

  boost::shared_ptr<PromisedImage> art(std::string const&, std::string const& album,
                                       std::string const&, std::string const&,
                                       long size) override {
    auto promise = boost::make_shared<ImageToDeliver>(size);
    if (deliverAtOnce) promise->deliver(cover(Qt::red));
    requests.push_back({album, size, promise});
    return promise;
  }
  boost::shared_ptr<PromisedImage> artForSong(boost::shared_ptr<ISong> const&, long) override {
    return {};
  }

  // An encoded PNG cover of one colour.
  static boost::shared_ptr<Gui::IPaintable> cover(QColor colour, int edge = 20) {
    QImage image(edge, edge, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return boost::make_shared<Gui::BitmapImage>(bytes.begin(), bytes.end());
  }

  bool deliverAtOnce = false;
  std::vector<Request> requests;
};

// Fetches one cover at a time, in the order asked, when the test says so;
// like the program's stash it holds its promises weakly and skips the
// requests nobody waits for any more.
class QueuedStash : public AlbumArtStash {
 public:
  boost::shared_ptr<PromisedImage> art(std::string const&, std::string const& album,
                                       std::string const&, std::string const&,
                                       long size) override {
    auto promise = boost::make_shared<ImageToDeliver>(size);
    _queue.push_back({album, promise});
    return promise;
  }
  boost::shared_ptr<PromisedImage> artForSong(boost::shared_ptr<ISong> const&, long) override {
    return {};
  }

  // Delivers the next cover still waited for; its album, or "" when none is.
  std::string fetchNext() {
    while (!_queue.empty()) {
      Queued const next = _queue.front();
      _queue.erase(_queue.begin());
      if (boost::shared_ptr<ImageToDeliver> const promise = next.promise.lock()) {
        promise->deliver(RecordingStash::cover(Qt::red));
        return next.album;
      }
    }
    return std::string();
  }

 private:
  struct Queued {
    std::string album;
    boost::weak_ptr<ImageToDeliver> promise;
  };
  std::vector<Queued> _queue;
};

class GroupedStub : public IPlaylist {
 public:
  GroupedStub() : IPlaylist(boost::weak_ptr<ISession>()) {}
  std::string id() override { return "albums"; }
  std::string name() override { return "Albums"; }
  void setName(std::string const&) override {}
  boost::shared_ptr<ISongArray> songArray() override { return {}; }
  boost::shared_ptr<ISongIntent> intentForSongs(std::vector<SongEntry> const&) override {
    return {};
  }
  bool hasGroupings() override { return true; }
  void setSelectedGrouping(SongGrouping grouping) override {
    selections.push_back(grouping.title());
    IPlaylist::setSelectedGrouping(grouping);
  }
  std::vector<std::string> selections;
};

// A grouping titled title with one album per name in albums.
inline SongGrouping grouping(std::string const& title, std::vector<std::string> const& albums = {}) {
  std::vector<std::string> names = albums.empty() ? std::vector<std::string>{title} : albums;
  SongGrouping result(boost::weak_ptr<ISession>(), title, "Artist", "album", title, true,
                      AlbumInfo("Artist", names.front(), ""));
  for (std::size_t i = 1; i < names.size(); ++i)
    result.addAlbumInfos(SongGrouping(boost::weak_ptr<ISession>(), title, "Artist", "album", title,
                                      true, AlbumInfo("Artist", names[i], "")));
  return result;
}

inline std::vector<SongGrouping> groupings(std::vector<std::string> const& titles) {
  std::vector<SongGrouping> result;
  for (std::string const& title : titles) result.push_back(grouping(title));
  return result;
}

}  // namespace Tulk

#endif  // TULK_TESTS_GUI_ALBUMS_ALBUM_DOUBLES_H_

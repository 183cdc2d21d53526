#include "app/albums/album_item.h"

#include <QPointer>
#include <QTimer>

#include "app/albums/album_picture.h"
#include "app/albums/paintable_image.h"
#include "core/contracts/promised_image.h"
#include "core/base/executor.h"

namespace Tulk {

namespace {

// How long a grown cell keeps its smaller art before asking for larger.
int const kLargerArtDelayMilliseconds = 1000;

}  // namespace

AlbumItem::AlbumItem(SongGrouping const& grouping, QObject* context, Refresh const& refresh)
    : _grouping(grouping),
      _title(QString::fromStdString(grouping.title())),
      _subtitle(QString::fromStdString(grouping.subtitle())),
      _context(context),
      _refresh(refresh) {}

AlbumItem::~AlbumItem() = default;

void AlbumItem::subscribe(int dimension) {
  _oldDimension = static_cast<float>(dimension);
  _promises = _grouping.images(dimension);
  _promiseConnections.clear();
  std::weak_ptr<AlbumItem> weak = shared_from_this();
  // The images present now are read right after this, while drawing: only
  // later deliveries ask for the cell to be drawn again.
  _subscribing = true;
  for (boost::shared_ptr<PromisedImage> const& promise : _promises) {
    // The current image comes at once, while connecting; later ones through
    // the main queue.
    _promiseConnections.push_back(promise->imageSignal().connect(
        [weak](PromisedImage::Image) {
          std::shared_ptr<AlbumItem> const item = weak.lock();
          if (!item) return;
          ++item->_imageVersion;
          if (item->_refresh && !item->_subscribing) item->_refresh(*item);
        },
        Base::defaultExecutor()));
  }
  _subscribing = false;
}

QImage AlbumItem::picture(int dimension) {
  float const d = static_cast<float>(dimension);
  if (d > _oldDimension && !_promises.empty()) {
    // Bigger cells: keep the art we have for a second, then ask again.
    if (!_largerPending) {
      _largerPending = true;
      std::weak_ptr<AlbumItem> weak = shared_from_this();
      QTimer::singleShot(kLargerArtDelayMilliseconds, _context, [weak, dimension] {
        std::shared_ptr<AlbumItem> const item = weak.lock();
        if (!item) return;
        item->_largerPending = false;
        item->subscribe(dimension);
      });
    }
  } else if (_promises.empty()) {
    subscribe(dimension);
  }
  if (_pictureVersion != _imageVersion || _pictureDimension != dimension) {
    _picture = albumPicture(deliveredCovers(dimension), _title, dimension);
    _pictureVersion = _imageVersion;
    _pictureDimension = dimension;
  }
  return _picture;
}

std::vector<QImage> AlbumItem::deliveredCovers(int dimension) const {
  std::vector<QImage> covers;
  for (boost::shared_ptr<PromisedImage> const& promise : _promises) {
    if (static_cast<int>(covers.size()) == kMostCoversShown) break;
    PromisedImage::Image const image = promise->image();
    if (!image) continue;
    QImage const cover = imageFromPaintable(*image, dimension);
    if (!cover.isNull()) covers.push_back(cover);
  }
  return covers;
}

}  // namespace Tulk

#include "gui/albums/album_item.h"

#include <QTimer>

#include "core/base/executor.h"
#include "core/contracts/promised_image.h"
#include "gui/albums/picture_maker.h"
#include "gui/common/gui_connection.h"

namespace Tulk {

namespace {

// How long a grown cell keeps its smaller art before asking for larger.
int const kLargerArtDelayMilliseconds = 1000;

}  // namespace

AlbumItem::AlbumItem(SongGrouping const& grouping, QObject* context, Refresh const& refresh,
                     std::shared_ptr<PictureMaker> const& maker)
    : _grouping(grouping),
      _title(QString::fromStdString(grouping.title())),
      _subtitle(QString::fromStdString(grouping.subtitle())),
      _context(context),
      _refresh(refresh),
      _maker(maker) {}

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
    _promiseConnections.push_back(
        connectOnGuiThread(promise->imageSignal(), _context, [weak](PromisedImage::Image) {
          std::shared_ptr<AlbumItem> const item = weak.lock();
          if (!item) return;
          ++item->_imageVersion;
          if (item->_refresh && !item->_subscribing) item->_refresh(*item);
        }));
  }
  _subscribing = false;
}

void AlbumItem::releaseArt() {
  _promiseConnections.clear();
  _promises.clear();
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
        // Let go meanwhile: the next drawing asks at its own size.
        if (item->holdsArt()) item->subscribe(dimension);
      });
    }
  } else if (_promises.empty()) {
    subscribe(dimension);
  }
  _wantedDimension = dimension;
  bool const current = _pictureVersion == _imageVersion && _pictureDimension == dimension;
  bool const making = _makingVersion == _imageVersion && _makingDimension == dimension;
  if (!current && !making) makePicture(dimension);
  _shownCurrent = _pictureVersion == _imageVersion && _pictureDimension == dimension;
  return _picture;
}

bool AlbumItem::pictureIsCurrent() const { return _shownCurrent; }

void AlbumItem::showMeanwhile(QImage const& picture) {
  // Any picture made for this item, of any version, replaces it.
  if (_pictureVersion < 0) _picture = picture;
}

void AlbumItem::makePicture(int dimension) {
  std::vector<PromisedImage::Image> images;
  for (boost::shared_ptr<PromisedImage> const& promise : _promises) {
    if (PromisedImage::Image const image = promise->image()) images.push_back(image);
  }
  if (images.empty() || !_maker) {
    // Nothing to make: a picture shown meanwhile stays until art arrives.
    _pictureVersion = _imageVersion;
    _pictureDimension = dimension;
    return;
  }
  _makingVersion = _imageVersion;
  _makingDimension = dimension;
  std::weak_ptr<AlbumItem> const weak = shared_from_this();
  int const version = _imageVersion;
  _maker->make(
      images, _title, dimension, [weak] { return !weak.expired(); },
      [weak, version, dimension](QImage const& picture) {
        if (std::shared_ptr<AlbumItem> const item = weak.lock())
          item->pictureMade(version, dimension, picture);
      });
}

void AlbumItem::pictureMade(int version, int dimension, QImage const& picture) {
  if (version == _makingVersion && dimension == _makingDimension) {
    _makingVersion = -1;
    _makingDimension = -1;
  }
  // Newer art is better than older art even at another size; for the same
  // art only the size now drawn replaces a picture.
  bool const newer = version > _pictureVersion;
  bool const wantedSize = version == _pictureVersion && dimension == _wantedDimension;
  if (!newer && !wantedSize && !_picture.isNull()) return;
  _picture = picture;
  _pictureVersion = version;
  _pictureDimension = dimension;
  if (_refresh) _refresh(*this);
}

}  // namespace Tulk

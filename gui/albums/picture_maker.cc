#include "gui/albums/picture_maker.h"

#include <algorithm>

#include <QObject>
#include <QThread>
#include <QThreadPool>

#include "gui/albums/album_picture.h"
#include "gui/common/gui_thread.h"
#include "gui/common/paintable_image.h"

namespace Tulk {

PictureMaker::PictureMaker() : _pool(new QThreadPool()), _receiver(new QObject()) {
  // Half the cores: the covers of a screen come in parallel, and the core's
  // own work keeps the rest.
  _pool->setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 2, 2, 4));
}

PictureMaker::~PictureMaker() {
  _pool->clear();
  _pool->waitForDone();
  // Results already posted go with the receiver.
  _receiver.reset();
}

void PictureMaker::make(std::vector<PromisedImage::Image> const& images, QString const& title,
                        int dimension, StillWanted const& stillWanted, Done const& done) {
  runOnPool(*_pool, [this, images, title, dimension, stillWanted, done] {
    if (stillWanted && !stillWanted()) return;
    std::vector<QImage> covers;
    for (PromisedImage::Image const& image : images) {
      if (static_cast<int>(covers.size()) == kMostCoversShown) break;
      if (!image) continue;
      QImage const cover = imageFromPaintable(*image, dimension);
      if (!cover.isNull()) covers.push_back(cover);
    }
    // The maker outlives every running job (its destructor waits).
    finished(albumPicture(covers, title, dimension), done);
  });
}

void PictureMaker::finished(QImage const& picture, Done const& done) {
  bool first;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    first = _finished.empty();
    _finished.push_back({picture, done});
  }
  // One hand-over for whatever is finished by the time it runs.
  if (first) {
    runOnGuiThread(_receiver.get(), [this] { handOver(); });
  }
}

void PictureMaker::handOver() {
  std::vector<Finished> finished;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    finished.swap(_finished);
  }
  for (Finished const& result : finished) result.done(result.picture);
}

}  // namespace Tulk

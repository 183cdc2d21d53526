// Makes the album cells' pictures off the GUI thread: decodes the covers
// delivered so far at the cell's pixel size and composes them
// (albumPicture). Decoding a screenful of covers takes far longer than
// drawing the grid, so it runs on a few threads of the maker's own pool
// while the grid draws its cells without pictures, and each cell is drawn
// again once its picture is there.
//
// Made, used and destroyed on the GUI thread. Results come back on the GUI
// thread through the event loop, all those finished by then at once, so
// that the grid redraws the cells of several pictures in one go; destroying
// the maker drops the jobs not yet started, waits for the running ones and
// drops their results.
#ifndef TULK_GUI_ALBUMS_PICTURE_MAKER_H_
#define TULK_GUI_ALBUMS_PICTURE_MAKER_H_

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <QImage>
#include <QString>

#include "core/contracts/promised_image.h"

class QObject;
class QThreadPool;

namespace Tulk {

class PictureMaker {
 public:
  typedef std::function<void(QImage const&)> Done;
  // Asked on a worker thread just before the work starts; false skips it.
  typedef std::function<bool()> StillWanted;

  PictureMaker();
  ~PictureMaker();

  PictureMaker(PictureMaker const&) = delete;
  PictureMaker& operator=(PictureMaker const&) = delete;

  // Decodes the images in order (those that cannot be turned into a
  // picture are skipped) and composes the first three at dimension pixels
  // under title; done gets the picture (null when none decoded) on the GUI
  // thread. Jobs start in the order they are asked for.
  void make(std::vector<PromisedImage::Image> const& images, QString const& title, int dimension,
            StillWanted const& stillWanted, Done const& done);

 private:
  struct Finished {
    QImage picture;
    Done done;
  };
  // Called on a worker with a picture made.
  void finished(QImage const& picture, Done const& done);
  // Hands every finished picture over (GUI thread).
  void handOver();

  std::mutex _mutex;
  std::vector<Finished> _finished;  // guarded by _mutex
  std::unique_ptr<QThreadPool> _pool;
  // Receives the results on the GUI thread; results for it are dropped
  // once it is gone.
  std::unique_ptr<QObject> _receiver;
};

}  // namespace Tulk

#endif  // TULK_GUI_ALBUMS_PICTURE_MAKER_H_

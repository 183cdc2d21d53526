// One cell of the album browser: a grouping with its title and subtitle,
// and the album art of its albums as promised images. The art is asked for
// only when the cell's picture is first asked for (the grid draws the
// cell), at the pixel size asked; when the picture is later asked for
// larger, larger art is asked for a second later (the smaller art stays in
// use meanwhile). A cell that leaves the view lets go of its art, so that
// the stash drops the work still queued for it and fetches the covers in
// view first; drawn again, it asks anew. Each delivery raises the item's
// version and tells the owner, which redraws the cell. The picture itself is made off the GUI
// thread by a PictureMaker when it is asked for after a delivery or at
// another size; until it is there the cell shows the picture it had (none
// at first), then the owner is told again.
//
// Main thread only. Items are held by std::shared_ptr; the delayed request
// and the picture being made hold their item weakly.
#ifndef TULK_GUI_ALBUMS_ALBUM_ITEM_H_
#define TULK_GUI_ALBUMS_ALBUM_ITEM_H_

#include <functional>
#include <memory>
#include <vector>

#include <QImage>
#include <QObject>
#include <QString>

#include <boost/shared_ptr.hpp>

#include "core/model/song_grouping.h"

namespace Base {
class SignalConnectionTokenBase;
}

namespace Tulk {

class PictureMaker;
class PromisedImage;

class AlbumItem : public std::enable_shared_from_this<AlbumItem> {
 public:
  // Told on the main thread when one of the item's images arrived and when
  // a new picture is ready.
  typedef std::function<void(AlbumItem&)> Refresh;

  // context: the object that runs the delayed larger-art request (it ends
  // with it). maker: makes the pictures.
  AlbumItem(SongGrouping const& grouping, QObject* context, Refresh const& refresh,
            std::shared_ptr<PictureMaker> const& maker);
  ~AlbumItem();

  AlbumItem(AlbumItem const&) = delete;
  AlbumItem& operator=(AlbumItem const&) = delete;

  SongGrouping const& grouping() const { return _grouping; }
  QString const& title() const { return _title; }
  QString const& subtitle() const { return _subtitle; }
  int imageVersion() const { return _imageVersion; }
  // The row the item has in the grid, kept by the owner.
  int row() const { return _row; }
  void setRow(int row) { _row = row; }

  // The cell picture last made (a null image while none is), to be drawn at
  // dimension pixels; asks for the art as described above and has a new
  // picture made when the delivered art or the size changed since.
  QImage picture(int dimension);
  // Whether the picture last handed out was made from the art delivered now
  // at the size last asked for.
  bool pictureIsCurrent() const;
  // The picture picture() hands out now, without asking for anything.
  QImage const& shownPicture() const { return _picture; }
  // Shows picture until the item's own is made (a new item for a grouping
  // whose cell was drawn before).
  void showMeanwhile(QImage const& picture);

  // Asks for the art at dimension pixels now, replacing earlier promises.
  void subscribe(int dimension);
  // Lets go of the art asked for (the cell left the view): the picture
  // made stays, and the art is asked for again when the picture is.
  void releaseArt();
  bool holdsArt() const { return !_promises.empty(); }
  float requestedDimension() const { return _oldDimension; }

 private:
  void makePicture(int dimension);
  void pictureMade(int version, int dimension, QImage const& picture);

  SongGrouping _grouping;
  QString _title;
  QString _subtitle;
  QObject* _context;
  Refresh _refresh;
  std::shared_ptr<PictureMaker> _maker;
  int _imageVersion = 0;
  int _row = -1;
  float _oldDimension = 0;
  bool _largerPending = false;
  bool _subscribing = false;
  std::vector<boost::shared_ptr<PromisedImage>> _promises;
  std::vector<boost::shared_ptr<Base::SignalConnectionTokenBase>> _promiseConnections;
  // The picture last made, for the version and size it was made at; the
  // one being made; the size last asked for.
  QImage _picture;
  int _pictureVersion = -1;
  int _pictureDimension = -1;
  int _makingVersion = -1;
  int _makingDimension = -1;
  int _wantedDimension = -1;
  bool _shownCurrent = false;
};

typedef std::shared_ptr<AlbumItem> AlbumItemPtr;

}  // namespace Tulk

#endif  // TULK_GUI_ALBUMS_ALBUM_ITEM_H_

// The playing song's album art: the picture inside a border of the theme's
// album-art gradient (the first colour along the bottom, the last along
// the top, the gradient up both sides), scaled into the square left
// inside. A press reports clicked().
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_LOOK_ALBUM_ART_VIEW_H_
#define TULK_GUI_LOOK_ALBUM_ART_VIEW_H_

#include <QImage>

#include "gui/look/clickable_image_view.h"

namespace Tulk {

class AlbumArtView : public ClickableImageView {
  Q_OBJECT

 public:
  explicit AlbumArtView(QWidget* parent = nullptr);

  void setImage(QImage const& image);
  QImage image() const { return _image; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage _image;
};

}  // namespace Tulk

#endif  // TULK_GUI_LOOK_ALBUM_ART_VIEW_H_

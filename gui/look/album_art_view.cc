#include "gui/look/album_art_view.h"

#include <QPainter>

#include "gui/look/painters.h"
#include "gui/look/theme_manager.h"
#include "gui/look/themed_geometry.h"

namespace Tulk {

AlbumArtView::AlbumArtView(QWidget* parent) : ClickableImageView(parent) {}

void AlbumArtView::setImage(QImage const& image) {
  _image = image;
  // The label's pixmap says whether a picture is shown.
  setPixmap(QPixmap::fromImage(image));
  update();
}

void AlbumArtView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QGradientStops const gradient = ThemeManager::sharedManager().albumArtBorderGradient();
  ThemedGeometry::AlbumArtBorder const border = ThemedGeometry::albumArtBorder(QRectF(rect()));
  if (!gradient.isEmpty()) {
    // The gradient runs upwards: its first colour along the bottom, its
    // last along the top, and from one to the other up both sides.
    painter.fillRect(border.bottom, gradient.first().second);
    painter.fillRect(border.top, gradient.last().second);
    QGradientStops const upwards = Gui::reversedStops(gradient);
    Gui::fillVerticalGradient(painter, border.left, upwards);
    Gui::fillVerticalGradient(painter, border.right, upwards);
  }
  if (_image.isNull()) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(border.image, _image);
}

}  // namespace Tulk

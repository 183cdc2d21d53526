/*
 * Gets an image out of a paintable by letting it paint into a painter that stores pictures instead
 * of drawing. The paintable picks which paint method is called; the image stays null unless a
 * bitmap or named image is read successfully.
 */
#include "gui/albums/paintable_image.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include "core/app/bitmap_image.h"
#include "core/contracts/i_painter.h"
#include "core/contracts/named_image.h"

namespace Tulk {

namespace {

class ImagePainter : public Gui::IPainter {
 public:
  explicit ImagePainter(int dimension) : _dimension(dimension) {}

  void paintColor(Gui::Color const&) override {}
  void paintGradient(Gui::Gradient const&) override {}
  void paintBitmapImage(Gui::BitmapImage const& image) override {
    std::vector<char> const& data = image.data();
    // Wraps the bytes without copying them, so they must stay in place until the read below, which
    // finishes within this call.
    QByteArray const bytes =
        QByteArray::fromRawData(data.data(), static_cast<int>(data.size()));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Large covers are decoded straight at the size shown, which JPEG
    // decodes far faster than the whole picture.
    QSize const size = reader.size();
    // For a dimension of 200, a 1000 x 500 cover is read as 200 x 100; smaller covers are not
    // enlarged.
    if (_dimension > 0 && size.isValid() &&
        (size.width() > _dimension || size.height() > _dimension))
      reader.setScaledSize(size.scaled(_dimension, _dimension, Qt::KeepAspectRatio));
    _image = reader.read();
  }
  void paintNamedImage(Gui::NamedImage const& image) override {
    QString const base = QStringLiteral(":/images/") + QString::fromStdString(image.name());
    // The first file that exists decides: the .png is not tried when an .svg is there, even if
    // that cannot be read.
    for (QString const& path : {base + QStringLiteral(".svg"), base + QStringLiteral(".png")}) {
      if (!QFile::exists(path)) continue;
      QImageReader reader(path);
      // A vector image is rendered directly at the requested square, larger or smaller than its
      // own size.
      if (path.endsWith(QStringLiteral(".svg")) && _dimension > 0)
        reader.setScaledSize(QSize(_dimension, _dimension));
      _image = reader.read();
      return;
    }
  }

  QImage const& image() const { return _image; }

 private:
  int _dimension;
  QImage _image;
};

}  // namespace

QImage imageFromPaintable(Gui::IPaintable const& paintable, int dimension) {
  ImagePainter painter(dimension);
  paintable.paint(painter);
  return painter.image();
}

}  // namespace Tulk

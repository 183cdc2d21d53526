/*
 * Turns a core paintable into a QImage by having it paint into an ImagePainter, which keeps the
 * result instead of drawing it anywhere. Bitmap bytes go through QImageReader, while a named image
 * goes through resourceImage and then, if its tint is valid, tintedImage. Both paths ask fitted
 * for the size, so one rule decides how far an image shrinks. What can't be loaded ends as a null
 * image, not as an error.
 */
#include "gui/common/paintable_image.h"

#include <algorithm>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include "core/app/bitmap_image.h"
#include "core/contracts/color.h"
#include "core/contracts/i_paintable.h"
#include "core/contracts/i_painter.h"
#include "core/contracts/named_image.h"

namespace Tulk {

namespace {

QString resourcePath(QString const& name, char const* suffix) {
  return QStringLiteral(":/images/") + name + QLatin1String(suffix);
}

// size scaled down to fit dimension x dimension; unchanged when it fits or
// dimension is 0.
QSize fitted(QSize const& size, int dimension) {
  // With dimension 300, 3000 x 2000 becomes 300 x 200, and 200 x 100 stays as it is.
  if (dimension <= 0 || !size.isValid() || (size.width() <= dimension && size.height() <= dimension))
    return size;
  return size.scaled(dimension, dimension, Qt::KeepAspectRatio);
}

class ImagePainter : public Gui::IPainter {
 public:
  explicit ImagePainter(int dimension) : _dimension(dimension) {}

  // Colours and gradients leave _image as it was, which is null if nothing else was painted.
  void paintColor(Gui::Color const&) override {}
  void paintGradient(Gui::Gradient const&) override {}

  void paintBitmapImage(Gui::BitmapImage const& image) override {
    std::vector<char> const& data = image.data();
    if (data.empty()) return;
    // fromRawData copies nothing: the bytes still belong to image and must stay in place until
    // read() below is done.
    QByteArray const bytes = QByteArray::fromRawData(data.data(), static_cast<int>(data.size()));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QSize const size = reader.size();
    QSize const wanted = fitted(size, _dimension);
    if (wanted != size) reader.setScaledSize(wanted);
    _image = reader.read();
  }

  void paintNamedImage(Gui::NamedImage const& image) override {
    QString const name = QString::fromStdString(image.name());
    QImage plain;
    if (QFile::exists(resourcePath(name, ".svg"))) {
      // Drawings are drawn at the size wanted rather than scaled.
      plain = resourceImage(name, fitted(QSvgRenderer(resourcePath(name, ".svg")).defaultSize(), _dimension));
    } else {
      plain = resourceImage(name);
      // A missing resource gives a null image of size 0 x 0, which fitted returns unchanged, so
      // nothing is scaled.
      QSize const wanted = fitted(plain.size(), _dimension);
      if (wanted != plain.size()) plain = plain.scaled(wanted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    Gui::Color const tint = image.tint();
    if (!tint.isValid()) {
      _image = plain;
      return;
    }
    _image = tintedImage(plain, toQColor(tint));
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

QImage imageFromPaintable(boost::shared_ptr<Gui::IPaintable> const& paintable, int dimension) {
  return paintable ? imageFromPaintable(*paintable, dimension) : QImage();
}

QImage resourceImage(QString const& name, QSize const& size) {
  if (name.isEmpty()) return QImage();
  QString const svg = resourcePath(name, ".svg");
  if (QFile::exists(svg)) {
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) return QImage();
    // An empty size, such as the default QSize(), means the drawing's own; any other is taken
    // exactly, without keeping proportions.
    QSize const target = size.isEmpty() ? renderer.defaultSize() : size;
    QImage image(target, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, and the drawing need not cover them all.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
  }
  QImage image(resourcePath(name, ".png"));
  if (!image.isNull() && !size.isEmpty())
    image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return image;
}

QImage tintedImage(QImage const& image, QColor const& tint) {
  if (!tint.isValid() || image.isNull()) return image;
  QImage tinted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&tinted);
  // SourceAtop keeps each pixel's alpha, so the image's shape survives: an opaque tint replaces
  // the colour entirely, one with alpha 0.5 leaves half of it.
  painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
  painter.fillRect(tinted.rect(), tint);
  painter.end();
  return tinted;
}

QColor toQColor(Gui::Color const& color) {
  auto held = [](float part) { return std::clamp(part, 0.0f, 1.0f); };
  return QColor::fromRgbF(held(color.red()), held(color.green()), held(color.blue()),
                          held(color.alpha()));
}

}  // namespace Tulk

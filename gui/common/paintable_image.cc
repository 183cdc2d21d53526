#include "gui/common/paintable_image.h"

#include <QFile>
#include <QString>

#include "core/app/bitmap_image.h"
#include "core/contracts/i_paintable.h"
#include "core/contracts/i_painter.h"
#include "core/contracts/named_image.h"

namespace Tulk {
namespace {

class ImagePainter : public Gui::IPainter {
 public:
  void paintColor(Gui::Color const&) override {}
  void paintGradient(Gui::Gradient const&) override {}
  void paintNamedImage(Gui::NamedImage const& image) override {
    QString const base = QStringLiteral(":/images/") + QString::fromStdString(image.name());
    for (char const* suffix : {".png", ".svg", ""}) {
      QString const path = base + QLatin1String(suffix);
      if (QFile::exists(path) && _image.load(path)) return;
    }
  }
  void paintBitmapImage(Gui::BitmapImage const& image) override {
    std::vector<char> const& data = image.data();
    _image.loadFromData(reinterpret_cast<uchar const*>(data.data()), static_cast<int>(data.size()));
  }
  QImage image() const { return _image; }

 private:
  QImage _image;
};

}  // namespace

QImage imageFromPaintable(boost::shared_ptr<Gui::IPaintable> const& paintable) {
  if (!paintable) return QImage();
  ImagePainter painter;
  paintable->paint(painter);
  return painter.image();
}

}  // namespace Tulk

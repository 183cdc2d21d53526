#include "gui/look/image_tinting.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace Tulk {

QImage imageTintedWithColor(QImage const& image, QColor const& color) {
  if (!color.isValid() || image.isNull()) return image;
  QImage tinted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&tinted);
  painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
  painter.fillRect(tinted.rect(), color);
  painter.end();
  return tinted;
}

QImage imageNamed(QString const& name, QSize const& size) {
  if (name.isEmpty()) return QImage();
  QString const svg = QStringLiteral(":/images/") + name + QStringLiteral(".svg");
  if (QFile::exists(svg)) {
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) return QImage();
    QSize const target = size.isEmpty() ? renderer.defaultSize() : size;
    QImage image(target, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
  }
  QImage image(QStringLiteral(":/images/") + name + QStringLiteral(".png"));
  if (!image.isNull() && !size.isEmpty()) image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return image;
}

QImage imageNamedTintWithColor(QString const& name, QColor const& color, QSize const& size) {
  return imageTintedWithColor(imageNamed(name, size), color);
}

}  // namespace Tulk

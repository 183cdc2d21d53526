/*
 * Splits the paint of a scroll bar in two: the groove is copied from a cached image, then the base
 * style draws everything else with the groove bit removed. The image is drawn again only when the
 * key built from the option and the painter's pixel ratio differs from the last one.
 */
#include "gui/look/kept_groove_style.h"

#include <algorithm>

#include <QApplication>
#include <QPainter>
#include <QStyleOptionSlider>
#include <QWidget>

namespace Tulk {

bool KeptGrooveStyle::keepsGrooveFor(QStyle const* style) {
  return style && style->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}

void KeptGrooveStyle::install(QWidget* bar) {
  if (!bar || !keepsGrooveFor(QApplication::style())) return;
  // One instance per bar, since it holds a single picture: bars of different sizes sharing it
  // would redraw it at every turn. QWidget::setStyle() takes no ownership, hence the parent.
  KeptGrooveStyle* style = new KeptGrooveStyle;
  style->setParent(bar);
  bar->setStyle(style);
}

void KeptGrooveStyle::drawComplexControl(ComplexControl control, QStyleOptionComplex const* option,
                                         QPainter* painter, QWidget const* widget) const {
  QStyleOptionSlider const* bar = qstyleoption_cast<QStyleOptionSlider const*>(option);
  if (control != CC_ScrollBar || !bar || !(bar->subControls & SC_ScrollBarGroove) ||
      !keepsGrooveFor(baseStyle()) || bar->rect.isEmpty()) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  Key key;
  key.size = bar->rect.size();
  key.ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
  key.palette = bar->palette.cacheKey();
  key.state = static_cast<int>(bar->state) & ~static_cast<int>(State_HasFocus);
  key.active = bar->activeSubControls != SC_None;
  key.direction = bar->direction;
  if (_groove.isNull() || !(key == _key)) {
    // Sized in device pixels: a 16 by 600 bar at ratio 1.5 gets a 24 by 900 image, while drawing
    // into it stays in logical units.
    _groove = QImage((QSizeF(key.size) * key.ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    _groove.setDevicePixelRatio(key.ratio);
    _groove.fill(Qt::transparent);
    QStyleOptionSlider groove(*bar);
    groove.subControls = SC_ScrollBarGroove;
    groove.rect = QRect(QPoint(0, 0), key.size);
    QPainter picture(&_groove);
    QProxyStyle::drawComplexControl(control, &groove, &picture, widget);
    picture.end();
    _key = key;
  }
  // In bands of a few dozen rows, each of which the painter blends at once
  // rather than through its thread pool.
  int const kBand = 48;
  for (int y = 0; y < key.size.height(); y += kBand) {
    int const rows = std::min(kBand, key.size.height() - y);
    // The target is in logical units, the source in image pixels, hence the ratio. A bar 100 high
    // is copied as 48, 48 and 4 rows.
    painter->drawImage(QRectF(bar->rect.x(), bar->rect.y() + y, key.size.width(), rows), _groove,
                       QRectF(0, y * key.ratio, key.size.width() * key.ratio, rows * key.ratio));
  }
  QStyleOptionSlider rest(*bar);
  rest.subControls &= ~SC_ScrollBarGroove;
  QProxyStyle::drawComplexControl(control, &rest, painter, widget);
}

}  // namespace Tulk

/*
 * Lays two child line widgets along the bar's edges at every resize and paints the grey frame
 * itself. Children draw over their parent, so the bottom line covers the frame's lowest row.
 */
#include "gui/look/light_top_bottom_view.h"

#include <QPainter>
#include <QResizeEvent>

#include "gui/look/light_view.h"

namespace Tulk {

LightTopBottomView::LightTopBottomView(QWidget* parent)
    : QWidget(parent), _top(new LightView(this)), _bottom(new LightView(this)) {
  _top->setObjectName(QStringLiteral("topLine"));
  _bottom->setObjectName(QStringLiteral("bottomLine"));
}

QRectF LightTopBottomView::greyFrame(QSizeF const& size) {
  // A bar 30 high gives y 25 to 30; one under 5 high gives a negative top, which the widget clips.
  return QRectF(0, size.height() - 5, size.width(), 5);
}

void LightTopBottomView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _top->setGeometry(0, 0, width(), 1);
  _bottom->setGeometry(0, height() - 1, width(), 1);
}

void LightTopBottomView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QColor const grey = QColor::fromRgbF(0.6f, 0.6f, 0.6f, 1.0f);
  // A one-point line just inside the rectangle's edge.
  painter.setPen(QPen(grey, 1));
  painter.drawRect(greyFrame(QSizeF(size())).adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace Tulk

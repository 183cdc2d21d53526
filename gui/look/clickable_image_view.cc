/*
 * Turns a left press into clicked() and accepts it there; other buttons get QLabel's handling and
 * no signal.
 */
#include "gui/look/clickable_image_view.h"

#include <QMouseEvent>

namespace Tulk {

ClickableImageView::ClickableImageView(QWidget* parent) : QLabel(parent) {}

void ClickableImageView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QLabel::mousePressEvent(event);
    return;
  }
  event->accept();
  emit clicked();
}

}  // namespace Tulk

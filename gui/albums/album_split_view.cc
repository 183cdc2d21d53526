/*
 * Keeps two containers placed according to one stored layout and paints the gap between them.
 * Setting the divider computes the layout afresh, while a resize only adjusts the stored one; both
 * then record the size it belongs to and end in apply().
 */
#include "gui/albums/album_split_view.h"

#include <algorithm>

#include <QPainter>
#include <QResizeEvent>

#include "gui/common/pane_container.h"
#include "gui/look/theme_manager.h"

namespace Tulk {

namespace {

// Widgets have no negative sizes: a side narrower than nothing is hidden.
void place(QWidget* widget, QRectF const& rect) {
  // At position 0 the left rectangle is -1 wide, which gives width 0 and a hidden pane.
  QRect const r = rect.toRect();
  widget->setGeometry(r.x(), r.y(), std::max(0, r.width()), std::max(0, r.height()));
  widget->setVisible(r.width() > 0);
}

}  // namespace

AlbumSplitView::AlbumSplitView(QWidget* parent)
    : QWidget(parent),
      _left(makeContainer(this, "albumBrowserPane")),
      _right(makeContainer(this, "songListPane")) {
  setObjectName("albumSplitView");
  _layout = albumSplitLayout(0, size());
  _layoutSize = size();
}

void AlbumSplitView::setLeftWidget(QWidget* widget) { fillContainer(_left, widget); }

void AlbumSplitView::setRightWidget(QWidget* widget) { fillContainer(_right, widget); }

void AlbumSplitView::setPositionOfDivider(double position, bool /*animated*/) {
  // The initial -1 lets a first call with 0 through.
  if (position == _targetPosition) return;
  _targetPosition = position;
  _layout = albumSplitLayout(position, size());
  _layoutSize = size();
  apply();
}

QColor AlbumSplitView::gapColor() {
  QGradientStops const background = ThemeManager::sharedManager().albumViewBackground();
  return background.isEmpty() ? QColor() : background.first().second;
}

void AlbumSplitView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Measured from the size the layout was made for, not from the event's old size: a divider set
  // between the size change and this event has already used the new size, and the difference must
  // then be 0.
  _layout = resizedAlbumSplitLayout(_layout, _layoutSize, event->size());
  _layoutSize = event->size();
  apply();
}

void AlbumSplitView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), gapColor());
}

void AlbumSplitView::apply() {
  place(_left, _layout.left);
  place(_right, _layout.right);
}

}  // namespace Tulk

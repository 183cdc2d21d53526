/*
 * Computes window rectangles with integer arithmetic alone and keeps no state. placedInside is the
 * common last step: it runs fitAxis once per axis, and the first-run, popup and restored frames go
 * through it. restoredFrame first asks areaHolding for the screen, then works on the frame with
 * its decorations and takes them off again.
 */
#include "gui/common/window_placement.h"

#include <algorithm>

namespace Tulk {
namespace {

// Start and length along one axis.
void fitAxis(int* start, int* length, int areaStart, int areaLength, int minimum) {
  *length = std::max(std::min(*length, areaLength), minimum);
  // Equality belongs here too: a length that fills the area leaves one possible start.
  if (*length >= areaLength) {
    *start = areaStart;
    return;
  }
  *start = std::max(areaStart, std::min(*start, areaStart + areaLength - *length));
}

}  // namespace

QRect placedInside(QRect const& frame, QRect const& area, QSize const& minimum) {
  // Without an area there is nothing to fit to, so minimum is not applied either.
  if (area.isEmpty()) return frame;
  int x = frame.x();
  int width = frame.width();
  int y = frame.y();
  int height = frame.height();
  fitAxis(&x, &width, area.x(), area.width(), std::max(0, minimum.width()));
  fitAxis(&y, &height, area.y(), area.height(), std::max(0, minimum.height()));
  return QRect(x, y, width, height);
}

QRect centredOver(QSize const& frame, QRect const& area) {
  int const x = area.x() + (area.width() - frame.width()) / 2;
  int const y = area.y() + (area.height() - frame.height()) / 3;
  return QRect(QPoint(x, y), frame);
}

QRect firstRunFrame(QSize const& frame, QRect const& area, QSize const& minimum) {
  return placedInside(centredOver(frame, area), area, minimum);
}

QRect popupFrame(QSize const& popup, QRect const& anchor, QRect const& area) {
  int const x = anchor.x() + (anchor.width() - popup.width()) / 2;
  int y = anchor.y() - popup.height();
  bool const roomAbove = area.isEmpty() || y >= area.y();
  // QRect::bottom() is y + height - 1, hence the + 1: an anchor at y 100, 20 high, has bottom 119,
  // and the popup starts at 120.
  bool const roomBelow = area.isEmpty() || anchor.bottom() + 1 + popup.height() <= area.bottom() + 1;
  if (!roomAbove && roomBelow) y = anchor.bottom() + 1;
  return placedInside(QRect(QPoint(x, y), popup), area);
}

QRect areaHolding(QRect const& frame, std::vector<QRect> const& areas) {
  if (areas.empty()) return QRect();
  QRect area = areas.front();
  long long largest = 0;
  for (QRect const& candidate : areas) {
    QRect const common = candidate.intersected(frame);
    long long const size = common.isEmpty() ? 0 : 1LL * common.width() * common.height();
    // Strictly larger, so on a tie the earlier screen wins.
    if (size > largest) {
      largest = size;
      area = candidate;
    }
  }
  return area;
}

QRect restoredFrame(QRect const& saved, std::vector<QRect> const& screenAreas,
                    QSize const& minimum, QMargins const& decorations) {
  if (screenAreas.empty()) return saved;
  QSize const around(decorations.left() + decorations.right(),
                     decorations.top() + decorations.bottom());
  QRect const whole(saved.topLeft(), saved.size() + around);
  // A default QSize is -1 by -1; adding the decorations to it would come out one short on each
  // axis.
  QSize const wholeMinimum =
      minimum.isValid() ? minimum + around : QSize(around.width(), around.height());
  QRect const placed = placedInside(whole, areaHolding(whole, screenAreas), wholeMinimum);
  return QRect(placed.topLeft(), placed.size() - around);
}

}  // namespace Tulk

/*
 * Keeps windows within a screen's available area. Placement is worked out on the outer frame:
 * geometryOnScreen adds the decorations to the inner geometry, lets placedInside fit the result,
 * and takes them off again for setGeometry.
 */
#include "gui/common/window_on_screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "gui/common/window_placement.h"

namespace Tulk {

std::vector<QRect> screenAreas() {
  std::vector<QRect> areas;
  QScreen* const primary = QGuiApplication::primaryScreen();
  // The primary screen, when there is one, comes first; the loop below skips it so that it isn't
  // listed twice.
  if (primary) areas.push_back(primary->availableGeometry());
  for (QScreen* const screen : QGuiApplication::screens())
    if (screen != primary) areas.push_back(screen->availableGeometry());
  return areas;
}

QRect availableScreenArea(QWidget const* window) {
  QScreen* screen = window ? window->screen() : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

QMargins windowDecorations(QWidget const* window) {
  if (!window) return QMargins();
  QRect const outer = window->frameGeometry();
  QRect const inner = window->geometry();
  // An outer frame at (100, 100) around an inner area at (104, 130) gives left 4 and top 30.
  return QMargins(inner.x() - outer.x(), inner.y() - outer.y(), outer.right() - inner.right(),
                  outer.bottom() - inner.bottom());
}

// window must not be null here; setFrameOnScreen checks it first.
QRect geometryOnScreen(QWidget const* window, QRect const& geometry) {
  QMargins const frame = windowDecorations(window);
  // The minimum grows by the frame too, since placedInside is given the outer rectangle.
  QSize const minimum(window->minimumWidth() + frame.left() + frame.right(),
                      window->minimumHeight() + frame.top() + frame.bottom());
  QRect const placed =
      placedInside(geometry.marginsAdded(frame), availableScreenArea(window), minimum);
  return placed.marginsRemoved(frame);
}

void setFrameOnScreen(QWidget* window, QRect const& frame) {
  if (!window) return;
  QRect const placed = geometryOnScreen(window, frame.marginsRemoved(windowDecorations(window)));
  if (placed != window->geometry()) window->setGeometry(placed);
}

void keepOnScreen(QWidget* window) {
  if (window) setFrameOnScreen(window, window->frameGeometry());
}

}  // namespace Tulk

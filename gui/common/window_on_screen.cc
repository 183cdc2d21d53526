#include "gui/common/window_on_screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "gui/common/window_placement.h"

namespace Tulk {

QRect availableScreenArea(QWidget const* window) {
  QScreen* screen = window ? window->screen() : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

QRect geometryOnScreen(QWidget const* window, QRect const& geometry) {
  // The decorations around the window's own area, zero until shown.
  QRect const outer = window->frameGeometry();
  QRect const inner = window->geometry();
  QMargins const frame(inner.x() - outer.x(), inner.y() - outer.y(), outer.right() - inner.right(),
                       outer.bottom() - inner.bottom());
  QSize const minimum(window->minimumWidth() + frame.left() + frame.right(),
                      window->minimumHeight() + frame.top() + frame.bottom());
  QRect const placed =
      placedInside(geometry.marginsAdded(frame), availableScreenArea(window), minimum);
  return placed.marginsRemoved(frame);
}

void setFrameOnScreen(QWidget* window, QRect const& frame) {
  if (!window) return;
  QRect const outer = window->frameGeometry();
  QRect const inner = window->geometry();
  QRect const wanted = frame.marginsRemoved(QMargins(inner.x() - outer.x(), inner.y() - outer.y(),
                                                     outer.right() - inner.right(),
                                                     outer.bottom() - inner.bottom()));
  QRect const placed = geometryOnScreen(window, wanted);
  if (placed != inner) window->setGeometry(placed);
}

void keepOnScreen(QWidget* window) {
  if (window) setFrameOnScreen(window, window->frameGeometry());
}

}  // namespace Tulk

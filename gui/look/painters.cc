/*
 * Turns the core's gradients and font kinds into Qt drawing. paintInRect() wraps the QPainter and
 * the rectangle in a Painter for the paintable; a gradient painted on it goes through
 * paintGradient() to fillVerticalGradient().
 */
#include "gui/look/painters.h"

#include <QLinearGradient>
#include <QPainter>

#include "core/contracts/color.h"
#include "core/app/gradient.h"
#include "core/contracts/i_paintable.h"
#include "gui/common/paintable_image.h"

namespace Gui {

void fillVerticalGradient(QPainter& painter, QRectF const& rect, QGradientStops const& stops) {
  if (stops.isEmpty()) return;
  QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
  // QGradient replaces a stop at an existing position: nudge repeats so
  // both colours stay, the later one just below.
  QGradientStops spread;
  for (QGradientStop stop : stops) {
    // Positions 0, 0.5, 0.5, 1 become 0, 0.5, 0.500001, 1. Stops must come in ascending order: one
    // below its predecessor is moved just past it too.
    if (!spread.isEmpty() && stop.first <= spread.back().first) {
      stop.first = std::min(1.0, spread.back().first + 1e-6);
      // At 1.0 there is no room left to nudge, so the first stop there stays and later ones are
      // dropped.
      if (stop.first <= spread.back().first) continue;
    }
    spread.append(stop);
  }
  gradient.setStops(spread);
  painter.fillRect(rect, gradient);
}

QGradientStops reversedStops(QGradientStops const& stops) {
  QGradientStops reversed;
  // Walking backwards keeps the positions ascending, as fillVerticalGradient() needs: 0, 0.3, 1
  // becomes 0, 0.7, 1.
  for (auto it = stops.rbegin(); it != stops.rend(); ++it) reversed.append({1.0 - it->first, it->second});
  return reversed;
}

void Painter::paintGradient(Gradient const& gradient) {
  QGradientStops stops;
  // The core's pairs hold the colour first, Qt's the position first.
  for (auto const& stop : gradient.stops()) stops.append({stop.second, Tulk::toQColor(stop.first)});
  fillVerticalGradient(_painter, _rect, stops);
}

void paintInRect(IPaintable const& paintable, QPainter& painter, QRectF const& rect) {
  Painter target(painter, rect);
  paintable.paint(target);
}

QFont toQFont(int kind, bool* ok) {
  QFont font;
  bool valid = true;
  switch (kind) {
    case 0:
      font = QFont(QStringLiteral("Helvetica"));
      font.setPointSizeF(9.8f);
      break;
    case 1:
      font.setPointSizeF(11);
      break;
    case 2:
      font = QFont(QStringLiteral("Helvetica"));
      font.setPointSizeF(11);
      break;
    case 3:
      font = QFont(QStringLiteral("Helvetica"));
      font.setBold(true);
      font.setPointSizeF(12);
      break;
    case 4:
      font = QFont(QStringLiteral("Helvetica"));
      font.setPointSizeF(14);
      break;
    case 5:
      font.setBold(true);
      font.setPointSizeF(10);
      break;
    default:
      valid = false;
  }
  if (ok) *ok = valid;
  return font;
}

}  // namespace Gui

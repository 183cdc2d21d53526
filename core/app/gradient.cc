#include "core/app/gradient.h"

#include "core/contracts/i_painter.h"

namespace Gui {

Gradient::Gradient(Stops const& stops) : _stops(stops) {
  if (_stops.empty()) return;
  // Painters expect the stops to span the whole range; extend the end colours
  // rather than stretching the given positions.
  if (_stops.front().second > 0) {
    _stops.insert(_stops.begin(), Stop(_stops.front().first, 0.0f));
  }
  if (_stops.back().second < 1) {
    _stops.push_back(Stop(_stops.back().first, 1.0f));
  }
}

Gradient::Gradient(Color const& from, Color const& to) {
  _stops.push_back(Stop(from, 0.0f));
  _stops.push_back(Stop(to, 1.0f));
}

void Gradient::paint(IPainter& painter) const { painter.paintGradient(*this); }

}  // namespace Gui

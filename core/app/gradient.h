// A gradient: an ordered list of stops, each a colour and a position
// (0 = start, 1 = end).
//
// The stop list is normalised once, by the constructor, so that it always
// covers 0..1: a first stop after 0 gets a copy of its colour at 0 in front,
// a last stop before 1 gets a copy of its colour at 1 behind. Nothing else is
// changed: positions are neither sorted nor clamped, and two stops may share
// a position (a hard edge). An empty list stays empty.
#ifndef TULK_CORE_APP_GRADIENT_H_
#define TULK_CORE_APP_GRADIENT_H_

#include <utility>
#include <vector>

#include "core/contracts/color.h"
#include "core/contracts/i_paintable.h"

namespace Gui {

class Gradient : public IPaintable {
 public:
  typedef std::pair<Color, float> Stop;
  typedef std::vector<Stop> Stops;

  explicit Gradient(Stops const& stops);
  // The two stops (from, 0) and (to, 1).
  Gradient(Color const& from, Color const& to);

  Stops const& stops() const { return _stops; }

  void paint(IPainter& painter) const override;

 private:
  Stops _stops;
};

}  // namespace Gui

#endif  // TULK_CORE_APP_GRADIENT_H_

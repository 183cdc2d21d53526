// Recolours a named image: tint returns a new named image of the same name
// carrying the given colour, and leaves the original alone. Any other kind
// of paintable (and an empty pointer) gives a plain colour paintable of the
// tint instead of a recoloured copy.
//
// Thread safety: tint may be called from any thread; a Tinter itself is a
// local of one call.
#ifndef TULK_CORE_APP_TINTER_H_
#define TULK_CORE_APP_TINTER_H_

#include <boost/shared_ptr.hpp>

#include "core/contracts/color.h"
#include "core/contracts/i_painter.h"

namespace Gui {

class Tinter : public IPainter {
 public:
  static boost::shared_ptr<IPaintable> tint(
      boost::shared_ptr<IPaintable> const& paintable, Color const& color);

  explicit Tinter(Color const& color);

  void paintColor(Color const& color) override;
  void paintNamedImage(NamedImage const& image) override;
  void paintBitmapImage(BitmapImage const& image) override;
  void paintGradient(Gradient const& gradient) override;

  // What the last visit produced; empty unless a named image was visited.
  boost::shared_ptr<IPaintable> const& result() const { return _result; }

 private:
  Color _color;
  boost::shared_ptr<IPaintable> _result;
};

}  // namespace Gui

#endif  // TULK_CORE_APP_TINTER_H_

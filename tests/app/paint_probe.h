// A painter that records which of its operations a paintable called, and
// with what: the tests' way of telling paintable kinds apart without casts.
#ifndef TULK_TESTS_APP_PAINT_PROBE_H_
#define TULK_TESTS_APP_PAINT_PROBE_H_

#include <string>

#include <boost/shared_ptr.hpp>

#include "core/app/bitmap_image.h"
#include "core/contracts/color.h"
#include "core/app/gradient.h"
#include "core/contracts/i_painter.h"
#include "core/contracts/named_image.h"

namespace Gui {
namespace Testing {

class PaintProbe : public IPainter {
 public:
  void paintColor(Color const& color) override { visit("color", &color); }
  void paintNamedImage(NamedImage const& image) override {
    visit("named", &image);
  }
  void paintBitmapImage(BitmapImage const& image) override {
    visit("bitmap", &image);
  }
  void paintGradient(Gradient const& gradient) override {
    visit("gradient", &gradient);
  }

  // The kinds visited, space-separated, in order.
  std::string const& kinds() const { return _kinds; }
  void const* last() const { return _last; }

 private:
  void visit(char const* kind, void const* what) {
    if (!_kinds.empty()) _kinds += " ";
    _kinds += kind;
    _last = what;
  }

  std::string _kinds;
  void const* _last = nullptr;
};

// The kind of a paintable ("" for an empty pointer).
inline std::string kindOf(boost::shared_ptr<IPaintable> const& paintable) {
  PaintProbe probe;
  if (paintable) paintable->paint(probe);
  return probe.kinds();
}

}  // namespace Testing
}  // namespace Gui

#endif  // TULK_TESTS_APP_PAINT_PROBE_H_

// The visitor that turns paintables into something: pixels on the platform,
// a recoloured copy in the tinter. One operation per paintable kind; a
// painter that has nothing to do for a kind leaves that operation empty.
#ifndef TULK_CORE_CONTRACTS_I_PAINTER_H_
#define TULK_CORE_CONTRACTS_I_PAINTER_H_

namespace Gui {

class Color;
class NamedImage;
class BitmapImage;
class Gradient;

class IPainter {
 public:
  virtual void paintColor(Color const& color) = 0;
  virtual void paintNamedImage(NamedImage const& image) = 0;
  virtual void paintBitmapImage(BitmapImage const& image) = 0;
  virtual void paintGradient(Gradient const& gradient) = 0;
  virtual ~IPainter() {}
};

}  // namespace Gui

#endif  // TULK_CORE_CONTRACTS_I_PAINTER_H_

// Something the user interface can draw: a colour, a gradient, a named image
// resource or an encoded bitmap. The core never draws; it hands paintables
// out and a platform painter turns them into pixels.
//
// Dispatch is a visitor: paint calls the one painter operation of the
// paintable's own kind, so nobody has to ask which kind a paintable is.
//
// Paintables are shared through boost::shared_ptr<IPaintable> and never
// changed once handed out; that is what makes reading them on the main
// thread without locks sound.
#ifndef TULK_CORE_CONTRACTS_I_PAINTABLE_H_
#define TULK_CORE_CONTRACTS_I_PAINTABLE_H_

namespace Gui {

class IPainter;

class IPaintable {
 public:
  // Calls exactly one operation of painter, passing this paintable.
  virtual void paint(IPainter& painter) const = 0;
  virtual ~IPaintable() {}
};

}  // namespace Gui

#endif  // TULK_CORE_CONTRACTS_I_PAINTABLE_H_

// An image resource of the application named by its name ("noart",
// "thumbsup", "category-library", ...), optionally tinted: the painter
// recolours it only when the tint is a valid colour.
//
// setTint is for fresh copies only (the tinter); a named image that has been
// handed out is not changed any more.
#ifndef TULK_CORE_CONTRACTS_NAMED_IMAGE_H_
#define TULK_CORE_CONTRACTS_NAMED_IMAGE_H_

#include <string>

#include "core/contracts/color.h"
#include "core/contracts/i_paintable.h"

namespace Gui {

class NamedImage : public IPaintable {
 public:
  explicit NamedImage(std::string const& name, Color const& tint = Color());

  std::string const& name() const { return _name; }
  Color const& tint() const { return _tint; }
  void setTint(Color const& tint) { _tint = tint; }

  void paint(IPainter& painter) const override;

 private:
  std::string _name;
  Color _tint;
};

}  // namespace Gui

#endif  // TULK_CORE_CONTRACTS_NAMED_IMAGE_H_

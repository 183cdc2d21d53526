/*
 * Recolours by visiting: tint lets the paintable call back into a local Tinter, and the overload
 * it picks decides the outcome. Just the named-image overload stores a result, so the overloads
 * with empty bodies are what lead to the plain-colour fallback.
 */
#include "core/app/tinter.h"

#include <boost/make_shared.hpp>

#include "core/contracts/named_image.h"

namespace Gui {

boost::shared_ptr<IPaintable> Tinter::tint(
    boost::shared_ptr<IPaintable> const& paintable, Color const& color) {
  Tinter tinter(color);
  if (paintable) paintable->paint(tinter);
  // Still empty after a null paintable or a visit to an overload that does nothing.
  if (tinter.result()) return tinter.result();
  return boost::make_shared<Color>(color);
}

Tinter::Tinter(Color const& color) : _color(color) {}

void Tinter::paintColor(Color const&) {}

void Tinter::paintNamedImage(NamedImage const& image) {
  // A fresh copy: the visited image may already be shared and must not change.
  boost::shared_ptr<NamedImage> tinted =
      boost::make_shared<NamedImage>(image.name(), image.tint());
  tinted->setTint(_color);
  _result = tinted;
}

void Tinter::paintBitmapImage(BitmapImage const&) {}

void Tinter::paintGradient(Gradient const&) {}

}  // namespace Gui

// A colour: red, green, blue and alpha as fractions, normally 0..1. Also a
// plain value inside other records (gradient stops, tints, text styles).
//
// An alpha below 0 means "no colour": that is what the default constructor
// makes, and what tints and text styles use for "leave it as it is". An
// alpha of exactly 0 is a valid, fully transparent colour.
#ifndef TULK_CORE_CONTRACTS_COLOR_H_
#define TULK_CORE_CONTRACTS_COLOR_H_

#include "core/contracts/i_paintable.h"

namespace Gui {

class Color : public IPaintable {
 public:
  // No colour: (0, 0, 0) with alpha -1.
  Color();
  Color(float red, float green, float blue, float alpha);

  float red() const { return _red; }
  float green() const { return _green; }
  float blue() const { return _blue; }
  float alpha() const { return _alpha; }

  bool isValid() const { return _alpha >= 0; }

  void paint(IPainter& painter) const override;

 private:
  float _red;
  float _green;
  float _blue;
  float _alpha;
};

}  // namespace Gui

#endif  // TULK_CORE_CONTRACTS_COLOR_H_

// The encoded bytes of an image file (JPEG, PNG, ... as downloaded or read
// from the album-art cache). The core never decodes them; the platform's
// painter does, and shows nothing for bytes it cannot decode or for none.
#ifndef TULK_CORE_APP_BITMAP_IMAGE_H_
#define TULK_CORE_APP_BITMAP_IMAGE_H_

#include <vector>

#include "core/contracts/i_paintable.h"

namespace Gui {

class BitmapImage : public IPaintable {
 public:
  // Copies the bytes of [first, last).
  template <typename Iterator>
  BitmapImage(Iterator first, Iterator last) : _data(first, last) {}

  std::vector<char> const& data() const { return _data; }

  void paint(IPainter& painter) const override;

 private:
  std::vector<char> const _data;
};

}  // namespace Gui

#endif  // TULK_CORE_APP_BITMAP_IMAGE_H_

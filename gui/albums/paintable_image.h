// Turns a paintable the core hands out (album art above all) into an image:
// an encoded bitmap is decoded, a named image is read from the program's
// images (":/images/<name>.svg" or ".png"); colours and gradients give no
// image. Undecodable bytes give a null image. Images larger than
// dimension pixels (when it is above 0) come back scaled down to fit it.
#ifndef TULK_GUI_ALBUMS_PAINTABLE_IMAGE_H_
#define TULK_GUI_ALBUMS_PAINTABLE_IMAGE_H_

#include <QImage>

namespace Gui {
class IPaintable;
}

namespace Tulk {

QImage imageFromPaintable(Gui::IPaintable const& paintable, int dimension);

}  // namespace Tulk

#endif  // TULK_GUI_ALBUMS_PAINTABLE_IMAGE_H_

// A core paintable as a Qt image: the decoded bytes of a bitmap, the
// resource ":/images/<name>" (".png" or ".svg") of a named image; a null
// image for colours, gradients and bytes that do not decode.
#ifndef TULK_GUI_COMMON_PAINTABLE_IMAGE_H_
#define TULK_GUI_COMMON_PAINTABLE_IMAGE_H_

#include <QImage>
#include <boost/shared_ptr.hpp>

namespace Gui {
class IPaintable;
}

namespace Tulk {

QImage imageFromPaintable(boost::shared_ptr<Gui::IPaintable> const& paintable);

}  // namespace Tulk

#endif  // TULK_GUI_COMMON_PAINTABLE_IMAGE_H_

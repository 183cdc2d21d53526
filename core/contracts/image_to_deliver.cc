/*
 * Fills a promised image by assigning to the inherited managed value, which notifies the
 * connections.
 */
#include "core/contracts/image_to_deliver.h"

namespace Tulk {

ImageToDeliver::ImageToDeliver(int64_t size) : _size(size) {}

void ImageToDeliver::deliver(Image const& image) { _image = image; }

}  // namespace Tulk

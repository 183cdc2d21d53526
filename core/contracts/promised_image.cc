/*
 * Starts a promise without an image; the virtual destructor lets it be deleted through this base.
 */
#include "core/contracts/promised_image.h"

namespace Tulk {

PromisedImage::PromisedImage() {}

PromisedImage::~PromisedImage() {}

}  // namespace Tulk

/*
 * Defines the empty constructor and destructor of PromisedImage.
 */
#include "core/app/promised_image.h"

namespace Tulk {

PromisedImage::PromisedImage() {}

PromisedImage::~PromisedImage() {}

}  // namespace Tulk

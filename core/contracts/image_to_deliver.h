// The producer's side of a PromisedImage: the pixel size the image was asked
// for (0 = any size will do) and the operation that fills the promise.
//
// The producer creates it, hands it out as a shared pointer to the
// PromisedImage base and keeps only a weak reference, so that a delivery
// stops being attempted once no consumer wants the image.
//
// Thread safety: deliver, size and setSize may be called from any thread.
#ifndef TULK_CORE_CONTRACTS_IMAGE_TO_DELIVER_H_
#define TULK_CORE_CONTRACTS_IMAGE_TO_DELIVER_H_

#include <atomic>
#include <cstdint>

#include "core/contracts/promised_image.h"

namespace Tulk {

class ImageToDeliver : public PromisedImage {
 public:
  explicit ImageToDeliver(int64_t size);

  // The requested size; the album-art cache raises it when a larger request
  // reuses the promise.
  int64_t size() const { return _size.load(); }
  void setSize(int64_t size) { _size.store(size); }

  // Stores image as the promise's value under the value lock, then notifies
  // every connection (outside the lock), also when the image is unchanged.
  void deliver(Image const& image);

 private:
  std::atomic<int64_t> _size;
};

}  // namespace Tulk

#endif  // TULK_CORE_CONTRACTS_IMAGE_TO_DELIVER_H_

// An image handed out before it exists (album art above all): its observable
// value is empty until the producer delivers, then holds the last delivered
// paintable; a better image may replace an earlier one. There is no finished
// or failed state: a promise that is never filled simply stays empty.
//
// Consumers keep the promise strongly for as long as they want the image;
// the producer (ImageToDeliver's owner) keeps it only weakly, so dropping the
// last consumer reference ends the promise and the work queued for it.
// Destroying the promise ends every connection to its value.
//
// Thread safety: image and imageSignal may be used from any thread; the value
// is read and stored under the process-wide value lock, and each connection
// is notified through the executor it chose.
#ifndef TULK_CORE_CONTRACTS_PROMISED_IMAGE_H_
#define TULK_CORE_CONTRACTS_PROMISED_IMAGE_H_

#include <boost/shared_ptr.hpp>

#include "core/contracts/i_paintable.h"
#include "core/base/connector.h"
#include "core/base/value_signal.h"

namespace Tulk {

class PromisedImage {
 public:
  typedef boost::shared_ptr<Gui::IPaintable> Image;

  // The image is empty.
  PromisedImage();
  virtual ~PromisedImage();

  PromisedImage(PromisedImage const&) = delete;
  PromisedImage& operator=(PromisedImage const&) = delete;

  // Connecting delivers the current image (empty or not) at once, on the
  // connecting thread, and every later one through the chosen executor.
  Base::ValueConnector<Image> imageSignal() { return Base::connector(_image); }

  // The current image; empty until the first delivery.
  Image image() const { return _image.lastValue(); }

 protected:
  Base::ManagedValue<Image> _image;
};

}  // namespace Tulk

#endif  // TULK_CORE_CONTRACTS_PROMISED_IMAGE_H_

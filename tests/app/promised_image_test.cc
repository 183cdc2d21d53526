/*
 * Checks how a promised image gets from its producer to its consumers. A delivery first stores the
 * image in the promise and then announces it through a signal. A consumer gets the current value,
 * possibly empty, during the connect call itself, while later images may wait in the main queue,
 * which the tests have to run before they look. What a consumer received is collected in a Seen
 * record by one shared helper.
 */
#include <chrono>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>
#include <gtest/gtest.h>

#include "core/contracts/color.h"
#include "core/contracts/image_to_deliver.h"
#include "core/contracts/named_image.h"
#include "core/base/executor.h"
#include "core/base/main_queue.h"
#include "core/base/serial_executor.h"

namespace Tulk {
namespace {

typedef PromisedImage::Image Image;

// What a consumer saw: each image and whether it arrived on the main thread.
struct Seen {
  std::vector<Image> images;
  std::vector<bool> onMain;
};

// The caller must keep the returned token, since dropping it ends the connection. The handler
// holds seen by reference, so the tests declare seen before the token and it is destroyed after
// it.
boost::shared_ptr<Base::SignalConnectionTokenBase> watch(PromisedImage& promise,
                                                         Seen& seen) {
  return promise.imageSignal().connect(
      [&seen](Image image) {
        seen.images.push_back(image);
        seen.onMain.push_back(Base::MainQueue::isMainThread());
      },
      Base::defaultExecutor());
}

// Runs the main queue on the calling thread until done() holds, for at most 10 seconds. Callers
// assert the result before they index into what arrived.
bool drainUntil(std::function<bool()> const& done) {
  return Base::MainQueue::runUntil(done, std::chrono::seconds(10));
}

Image named(char const* name) { return boost::make_shared<Gui::NamedImage>(name); }

TEST(PromisedImage, StartsEmptyAndKeepsTheSizeItWasAskedAt) {
  ImageToDeliver promise(300);
  EXPECT_FALSE(promise.image());
  EXPECT_EQ(promise.size(), 300);
  promise.setSize(600);
  EXPECT_EQ(promise.size(), 600);
}

TEST(PromisedImage, ConnectingBeforeADeliveryGivesEmptyThenTheImageOnTheMainThread) {
  boost::shared_ptr<ImageToDeliver> const producer =
      boost::make_shared<ImageToDeliver>(0);
  boost::shared_ptr<PromisedImage> const promise = producer;
  Seen seen;
  auto token = watch(*promise, seen);
  ASSERT_EQ(seen.images.size(), 1u);
  EXPECT_FALSE(seen.images[0]);

  // Delivered on a producer thread, as the album-art cache does.
  Image const cover = named("cover");
  // join() returns only when the delivery is over, so the stored image can be checked at once,
  // before this thread has run its queue.
  std::thread([producer, cover] { producer->deliver(cover); }).join();
  EXPECT_EQ(promise->image(), cover);  // stored before the notification
  ASSERT_TRUE(drainUntil([&] { return seen.images.size() == 2; }));
  EXPECT_EQ(seen.images[1], cover);
  EXPECT_TRUE(seen.onMain[1]);
}

TEST(PromisedImage, ConnectingAfterADeliveryGivesTheImageAtOnce) {
  ImageToDeliver promise(0);
  Image const cover = named("cover");
  promise.deliver(cover);
  Seen seen;
  auto token = watch(promise, seen);
  ASSERT_EQ(seen.images.size(), 1u);
  EXPECT_EQ(seen.images[0], cover);
}

TEST(PromisedImage, EveryDeliveryNotifiesInOrderAndTheLastOneStays) {
  ImageToDeliver promise(0);
  Seen seen;
  auto token = watch(promise, seen);
  Image const fromDisk = named("disk");
  Image const downloaded = boost::make_shared<Gui::Color>(1, 0, 0, 1);

  Base::SerialExecutor producer;
  // The tasks hold locals by reference. That works because the executor runs them in order and the
  // second call waits, so both are finished before the test goes on.
  producer.addTask([&] { promise.deliver(fromDisk); });
  producer.addTaskAndWait([&] { promise.deliver(downloaded); });
  // Three values are the empty one from connecting plus two deliveries: the first image is not
  // dropped although a newer one followed at once.
  ASSERT_TRUE(drainUntil([&] { return seen.images.size() == 3; }));
  EXPECT_EQ(seen.images[1], fromDisk);
  EXPECT_EQ(seen.images[2], downloaded);
  EXPECT_EQ(promise.image(), downloaded);

  // Delivering the same image again still notifies.
  promise.deliver(downloaded);
  ASSERT_TRUE(drainUntil([&] { return seen.images.size() == 4; }));
  EXPECT_EQ(seen.images[3], downloaded);
}

TEST(PromisedImage, AProducerHoldingItWeaklyCannotDeliverOnceConsumersLetGo) {
  boost::shared_ptr<PromisedImage> consumer = boost::make_shared<ImageToDeliver>(0);
  boost::weak_ptr<ImageToDeliver> const producer =
      boost::static_pointer_cast<ImageToDeliver>(consumer);
  ASSERT_TRUE(producer.lock());

  Seen seen;
  auto token = watch(*consumer, seen);
  // This was the only lasting strong reference, so the promise dies here. The token is still held,
  // which shows that a connection does not keep the promise alive.
  consumer.reset();
  boost::shared_ptr<ImageToDeliver> const alive = producer.lock();
  EXPECT_FALSE(alive);
  if (alive) alive->deliver(named("late"));
  Base::MainQueue::runPending();
  EXPECT_EQ(seen.images.size(), 1u);  // only the empty first value
}

TEST(PromisedImage, DroppingTheTokenEndsTheConnection) {
  ImageToDeliver promise(0);
  Seen seen;
  auto token = watch(promise, seen);
  token.reset();
  promise.deliver(named("cover"));
  // Gives a notification that might still be queued its chance to arrive; without this the
  // unchanged count would prove little.
  Base::MainQueue::runPending();
  EXPECT_EQ(seen.images.size(), 1u);
  EXPECT_TRUE(promise.image());
}

}  // namespace
}  // namespace Tulk

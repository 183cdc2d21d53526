/*
 * Checks the sample ring buffer's capacity rounding, reads across the ring's end, writes after
 * part of a frame was read, and one producer thread running against one consumer. Each transfer
 * takes a region, copies at most its length and commits the bytes used. The payloads count
 * upwards, so lost, repeated or reordered data shows up as a mismatch.
 */
#include "core/playback/sample_ring_buffer.h"

#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace Tulk {
namespace {

// Ties release to scope, so a test that returns early from a failed ASSERT still releases its
// buffer.
class Ring {
 public:
  explicit Ring(int capacity) { sampleRingBufferInit(&_ring, capacity); }
  ~Ring() { sampleRingBufferRelease(&_ring); }
  SampleRingBuffer* operator->() { return &_ring; }
  SampleRingBuffer* get() { return &_ring; }

  // Writes the bytes through as many write regions as it takes.
  int write(std::vector<unsigned char> const& bytes) {
    int written = 0;
    while (written < static_cast<int>(bytes.size())) {
      SampleRingSpan span = sampleRingBufferWriteRegion(&_ring);
      // Null data means there is no room, so the result can be less than asked: 16 when 100 bytes
      // are offered and 16 are free.
      if (!span.data) break;
      int n = std::min(span.length, static_cast<int>(bytes.size()) - written);
      std::memcpy(span.data, bytes.data() + written, static_cast<size_t>(n));
      sampleRingBufferCommitWrite(&_ring, n);
      written += n;
    }
    return written;
  }

  std::vector<unsigned char> read(int count) {
    SampleRingSpan span = sampleRingBufferReadRegion(&_ring, count);
    // Copied before the commit, which gives the space back to the writer. Fewer than count bytes
    // come back if the ring holds less.
    std::vector<unsigned char> bytes(span.data, span.data + span.length);
    sampleRingBufferCommitRead(&_ring, span.length);
    return bytes;
  }

 private:
  SampleRingBuffer _ring;
};

std::vector<unsigned char> counting(int from, int count) {
  std::vector<unsigned char> bytes(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) bytes[static_cast<size_t>(i)] = static_cast<unsigned char>(from + i);
  return bytes;
}

TEST(SampleRingBufferTest, CapacityIsWholeFrames) {
  struct Case {
    int asked;
    // Frames are 8 bytes and sizes round down to them, so 63 becomes 56; 3 would become 0 and gets
    // one frame instead.
    int capacity;
  } cases[] = {{117482, 117480}, {352800, 352800}, {64, 64}, {63, 56}, {3, 8}};
  for (auto const& c : cases) {
    Ring ring(c.asked);
    EXPECT_EQ(c.capacity, ring->_capacity) << c.asked;
    EXPECT_EQ(0, sampleRingBufferFill(ring.get()));
  }
}

TEST(SampleRingBufferTest, WrappedBytesAreReadInOrderAsOneSpan) {
  Ring ring(64);
  ASSERT_EQ(48, ring.write(counting(0, 48)));
  ASSERT_EQ(counting(0, 40), ring.read(40));
  // 16 bytes to the end of the ring, then 24 from its start.
  ASSERT_EQ(40, ring.write(counting(48, 40)));
  EXPECT_EQ(48, sampleRingBufferFill(ring.get()));
  // The request is cut to the 48 bytes held, 8 left from the first write and 40 new. They start at
  // offset 40, so 24 lie before the ring's end and 24 after it, yet one span covers them.
  SampleRingSpan span = sampleRingBufferReadRegion(ring.get(), 1000);
  ASSERT_EQ(48, span.length);
  EXPECT_EQ(counting(40, 48), std::vector<unsigned char>(span.data, span.data + span.length));
  // Full: no room to write.
  sampleRingBufferCommitRead(ring.get(), 0);
  // Committing a read of 0 freed nothing, so 64 - 48 = 16 of the 100 bytes fit.
  ASSERT_EQ(16, ring.write(counting(88, 100)));
  EXPECT_EQ(nullptr, sampleRingBufferWriteRegion(ring.get()).data);
}

TEST(SampleRingBufferTest, WriteRegionsStayWholeFramesAfterAPartialFrameIsRead) {
  Ring ring(64);
  ASSERT_EQ(64, ring.write(counting(0, 64)));
  ASSERT_EQ(5u, ring.read(5).size());
  // Five bytes are free, less than a frame: nothing can be written yet.
  EXPECT_EQ(nullptr, sampleRingBufferWriteRegion(ring.get()).data);
  ASSERT_EQ(7u, ring.read(7).size());
  SampleRingSpan span = sampleRingBufferWriteRegion(ring.get());
  // Now 5 + 7 = 12 bytes are free, but only one whole frame of 8 is offered. The write position
  // has wrapped, so it is at the start of the data.
  EXPECT_EQ(8, span.length);
  EXPECT_EQ(ring->_data, span.data);
}

TEST(SampleRingBufferTest, OneProducerAndOneConsumerAtOnceKeepEverySample) {
  // 8296 bytes, or 1037 frames, against 1,200,000 bytes sent, so the ring wraps more than 140
  // times.
  Ring ring(8 * 1000 + 8 * 37);
  const uint32_t total = 300000;
  std::thread producer([&] {
    // Fixed seeds repeat the sequence of random sizes in each run; the interleaving of the threads
    // still varies.
    std::mt19937 random(1);
    uint32_t next = 0;
    while (next < total) {
      SampleRingSpan span = sampleRingBufferWriteRegion(ring.get());
      if (!span.data) {
        std::this_thread::yield();
        continue;
      }
      ASSERT_EQ(0, span.length % 8);
      int frames = std::min<int>(span.length / 8, 1 + static_cast<int>(random() % 300));
      // A frame holds two 4-byte values. The total is even and each step writes an even count, so
      // every commit is whole frames.
      uint32_t count = std::min<uint32_t>(static_cast<uint32_t>(frames) * 2, total - next);
      count -= count % 2;
      if (count == 0) count = 2;
      for (uint32_t i = 0; i < count; ++i) {
        uint32_t value = next + i;
        std::memcpy(span.data + 4 * i, &value, 4);
      }
      // Committed only after the values are copied, since from here on the consumer may read them.
      sampleRingBufferCommitWrite(ring.get(), static_cast<int>(count * 4));
      next += count;
    }
  });
  std::mt19937 random(2);
  uint32_t expected = 0;
  std::vector<unsigned char> out;
  std::vector<unsigned char> pending;
  while (expected < total) {
    int wanted = 1 + static_cast<int>(random() % 5000);  // any size, also part of a frame
    SampleRingSpan span = sampleRingBufferReadRegion(ring.get(), wanted);
    if (!span.data) {
      std::this_thread::yield();
      continue;
    }
    pending.insert(pending.end(), span.data, span.data + span.length);
    sampleRingBufferCommitRead(ring.get(), span.length);
    // A read may cut a value: 10 bytes give two values, and the other 2 bytes stay in pending
    // until the next read completes them.
    size_t whole = pending.size() / 4;
    for (size_t i = 0; i < whole; ++i) {
      uint32_t value;
      std::memcpy(&value, pending.data() + 4 * i, 4);
      ASSERT_EQ(expected, value);
      ++expected;
    }
    pending.erase(pending.begin(), pending.begin() + static_cast<long>(whole * 4));
  }
  producer.join();
  EXPECT_EQ(0, sampleRingBufferFill(ring.get()));
}

}  // namespace
}  // namespace Tulk

#include "core/playback/sample_ring_buffer.h"

#include <cstdlib>
#include <cstring>

#include "core/playback/i_decoder.h"

namespace Tulk {

void sampleRingBufferInit(SampleRingBuffer* ring, int capacity) {
  capacity -= capacity % kBytesPerFrame;
  if (capacity < kBytesPerFrame) capacity = kBytesPerFrame;
  ring->_data = static_cast<char*>(std::calloc(2, static_cast<size_t>(capacity)));
  ring->_capacity = capacity;
  ring->_readPos = 0;
  ring->_writePos = 0;
  ring->_fill.store(0, std::memory_order_release);
}

void sampleRingBufferRelease(SampleRingBuffer* ring) {
  std::free(ring->_data);
  ring->_data = nullptr;
  ring->_capacity = 0;
}

SampleRingSpan sampleRingBufferWriteRegion(SampleRingBuffer* ring) {
  int fill = ring->_fill.load(std::memory_order_acquire);
  int free = ring->_capacity - fill;
  int toEnd = ring->_capacity - ring->_writePos;
  int length = free < toEnd ? free : toEnd;
  // Whole frames only: a consumer that took part of a frame leaves a few
  // free bytes that must wait until the rest of that frame is read.
  length -= length % kBytesPerFrame;
  if (length <= 0) return SampleRingSpan{nullptr, 0};
  return SampleRingSpan{ring->_data + ring->_writePos, length};
}

void sampleRingBufferCommitWrite(SampleRingBuffer* ring, int count) {
  if (count <= 0) return;
  ring->_writePos = (ring->_writePos + count) % ring->_capacity;
  ring->_fill.fetch_add(count, std::memory_order_acq_rel);
}

SampleRingSpan sampleRingBufferReadRegion(SampleRingBuffer* ring, int maxLength) {
  int fill = ring->_fill.load(std::memory_order_acquire);
  if (fill > maxLength) fill = maxLength;
  if (fill <= 0) return SampleRingSpan{nullptr, 0};
  int end = ring->_readPos + fill;
  if (end > ring->_capacity) {
    // Mirror the wrapped bytes behind the ring so the span is contiguous;
    // only those about to be read, or every pull would copy the whole ring.
    std::memcpy(ring->_data + ring->_capacity, ring->_data, static_cast<size_t>(end - ring->_capacity));
  }
  return SampleRingSpan{ring->_data + ring->_readPos, fill};
}

void sampleRingBufferCommitRead(SampleRingBuffer* ring, int count) {
  if (count <= 0) return;
  ring->_readPos = (ring->_readPos + count) % ring->_capacity;
  ring->_fill.fetch_sub(count, std::memory_order_acq_rel);
}

}  // namespace Tulk

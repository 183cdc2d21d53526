// A lock-free single-producer, single-consumer ring of PCM bytes.
//
// The block is twice the capacity: the second half receives a copy of the
// bytes that wrap past the end, so every read is one contiguous span. The
// capacity and every write span are whole PCM frames (8 bytes), so a frame
// is never split between the end of the ring and its start.
//
// Thread safety: one producer (write region and commit) and one consumer
// (read region and commit) may run at the same time. The producer writes
// bytes, then adds to _fill (release); the consumer reads _fill (acquire),
// copies, then subtracts. Only the consumer moves _readPos and writes the
// mirror half; only the producer moves _writePos.
#ifndef TULK_CORE_PLAYBACK_SAMPLE_RING_BUFFER_H_
#define TULK_CORE_PLAYBACK_SAMPLE_RING_BUFFER_H_

#include <atomic>

namespace Tulk {

struct SampleRingBuffer {
  SampleRingBuffer() : _data(nullptr), _capacity(0), _readPos(0), _writePos(0), _fill(0) {}

  char* _data;
  int _capacity;
  int _readPos;
  int _writePos;
  std::atomic<int> _fill;
};

// A span of the ring: null with length 0 when there is none.
struct SampleRingSpan {
  char* data;
  int length;
};

// Allocates the block; the capacity is rounded down to whole frames.
void sampleRingBufferInit(SampleRingBuffer* ring, int capacity);
void sampleRingBufferRelease(SampleRingBuffer* ring);

// Producer side.
SampleRingSpan sampleRingBufferWriteRegion(SampleRingBuffer* ring);
void sampleRingBufferCommitWrite(SampleRingBuffer* ring, int count);

// Consumer side.
// The held bytes at the read position, at most maxLength of them (the
// mirror copy is limited to what the caller will read).
SampleRingSpan sampleRingBufferReadRegion(SampleRingBuffer* ring, int maxLength);
void sampleRingBufferCommitRead(SampleRingBuffer* ring, int count);

inline int sampleRingBufferFill(SampleRingBuffer const* ring) {
  return ring->_fill.load(std::memory_order_acquire);
}

}  // namespace Tulk

#endif  // TULK_CORE_PLAYBACK_SAMPLE_RING_BUFFER_H_

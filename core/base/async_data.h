// Bytes that arrive over time and can be read while they arrive: downloads
// and a song's stream data implement it; decoders and service requests read
// or wait on it.
//
// An offset counts as reached when availableFrom(offset) > 0 or the data is
// finished; a failed transfer is finished, so failure releases every waiter.
//
// Subclass contract: availableFrom and isFinished are called with this base's
// mutex held, so they take only the subclass's own locks and never call back
// into whenReached, notifyReached or the waits. A subclass updates its bytes
// and state first and then calls notifyReached.
//
// Thread safety: any thread may register callbacks and wait. Callbacks run
// on the thread that delivers the data (or the registering thread when the
// offset was already reached), never with the base's mutex held.

#ifndef TULK_CORE_BASE_ASYNC_DATA_H_
#define TULK_CORE_BASE_ASYNC_DATA_H_

#include <utility>
#include <vector>

#include <boost/function.hpp>
#include <boost/thread/mutex.hpp>

namespace Tulk {

class IAsyncData {
 public:
  IAsyncData() {}
  // Destroys waiting callbacks without calling them.
  virtual ~IAsyncData();

  IAsyncData(IAsyncData const&) = delete;
  IAsyncData& operator=(IAsyncData const&) = delete;

  // Runs the callback once the offset is reached: at once, on the calling
  // thread, when it already is. Subclasses may override to start their
  // transfer first and then call this one.
  virtual void whenReached(int offset, boost::function<void()> const& callback);

  // Bytes present without a gap from the offset on; 0 when the byte at the
  // offset has not arrived.
  virtual int availableFrom(int offset) = 0;

  // Blocking read: waits until the offset is reached, then calls the reader
  // with the bytes present from the offset and their count.
  virtual void access(int offset,
                      boost::function<void(char const*, int)> const& reader) = 0;

  // Expected total length; 0 until known.
  virtual int totalSize() = 0;

  // True once no more bytes will come, complete or failed.
  virtual bool isFinished() = 0;

  // Non-zero when the transfer failed (an HTTP status, or 1 for a
  // connection error).
  virtual int hasFailed() = 0;

  // Runs every waiting callback whose offset is now reached, in the order
  // registered.
  void notifyReached();

  // Blocks until the offset is reached or the calling thread's current
  // interruption handle is interrupted. Says nothing about why it returned.
  void waitSync(int offset);

  // Blocks until the data is finished, or until the calling thread's current
  // interruption handle is interrupted (then it returns unfinished).
  void waitFinished();

 private:
  bool reachedLocked(int offset);

  boost::mutex _mutex;
  std::vector<std::pair<int, boost::function<void()>>> _waiting;
};

}  // namespace Tulk

#endif  // TULK_CORE_BASE_ASYNC_DATA_H_

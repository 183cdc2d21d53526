// One HTTP transfer whose answer arrives over time, read through IAsyncData,
// plus the total size of the answer and an explicit start.
//
// Transfers come from the platform through createDownloader and
// createGetDownloader (downloads.h); none is started on creation. The first
// whenReached, access or start sends the request.
//
// Thread safety: every operation may be called from any thread; the total
// size is atomic.

#ifndef TULK_CORE_CONTRACTS_I_DOWNLOADER_H_
#define TULK_CORE_CONTRACTS_I_DOWNLOADER_H_

#include <atomic>

#include "core/base/async_data.h"

namespace Tulk {

class IDownloader : public IAsyncData {
 public:
  // hasFailed's code for an answer longer than the transfer accepts (no
  // HTTP status is a single digit).
  static int const kTooLarge = 2;

  IDownloader() : _totalSize(0) {}
  ~IDownloader() override;

  // The expected length of the answer; 0 until known.
  int totalSize() override;

  // With force, stores size. Without, stores it only while the total is
  // still 0, so the first size learned stays.
  void setTotalSize(int size, bool force);

  // Begins the transfer; later calls do nothing more.
  virtual void start() = 0;

 private:
  std::atomic<int> _totalSize;
};

}  // namespace Tulk

#endif  // TULK_CORE_CONTRACTS_I_DOWNLOADER_H_

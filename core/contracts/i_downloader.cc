/*
 * Keeps an answer's expected length in one atomic, so that it can be learned and read on different
 * threads.
 */
#include "core/contracts/i_downloader.h"

namespace Tulk {

IDownloader::~IDownloader() {}

int IDownloader::totalSize() { return _totalSize.load(); }

void IDownloader::setTotalSize(int size, bool force) {
  if (force) {
    _totalSize.store(size);
    return;
  }
  int unknown = 0;
  // With 500 stored, an unforced 700 fails the exchange and changes only the local unknown.
  _totalSize.compare_exchange_strong(unknown, size);
}

}  // namespace Tulk

// A transfer that can be moved to another byte offset of the resource.
//
// Thread safety: as IDownloader; seek may run while other threads read.

#ifndef TULK_CORE_PLAYBACK_I_SEEK_DOWNLOADER_H_
#define TULK_CORE_PLAYBACK_I_SEEK_DOWNLOADER_H_

#include "core/contracts/i_downloader.h"

namespace Tulk {

class ISeekDownloader : public IDownloader {
 public:
  // Makes the bytes from offset on arrive, restarting the transfer there if
  // they are neither buffered nor on their way.
  virtual void seek(int offset) = 0;
};

}  // namespace Tulk

#endif  // TULK_CORE_PLAYBACK_I_SEEK_DOWNLOADER_H_

// A song's compressed stream as the playback engine reads it: bytes that
// arrive over time, plus a status and a way to move the transfer to another
// byte offset.
//
// Thread safety: as IAsyncData; seek may be called from any thread, and the
// bytes from the new offset on arrive as any others do.
#ifndef TULK_CORE_PLAYBACK_I_PLAYBACK_DATA_H_
#define TULK_CORE_PLAYBACK_I_PLAYBACK_DATA_H_

#include "core/base/async_data.h"

namespace Tulk {

class IPlaybackData : public IAsyncData {
 public:
  ~IPlaybackData() override {}

  virtual int status() = 0;
  // Makes the bytes from the offset on (an offset in the whole file) arrive
  // next; earlier waits on other offsets may be dropped.
  virtual void seek(int offset) = 0;
};

}  // namespace Tulk

#endif  // TULK_CORE_PLAYBACK_I_PLAYBACK_DATA_H_

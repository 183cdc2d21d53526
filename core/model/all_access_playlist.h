// The service-catalogue search: "All Access", id "free", over a
// FreeSearchArray of the session. Fixed name, no drop, defaults otherwise.
#ifndef TULK_CORE_MODEL_ALL_ACCESS_PLAYLIST_H_
#define TULK_CORE_MODEL_ALL_ACCESS_PLAYLIST_H_

#include "core/model/basic_playlist.h"

namespace Tulk {

class AllAccessPlaylist : public BasicPlaylist {
 public:
  explicit AllAccessPlaylist(boost::shared_ptr<ISession> session);
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_ALL_ACCESS_PLAYLIST_H_

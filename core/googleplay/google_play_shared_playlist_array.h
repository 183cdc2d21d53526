// The songs of a shared playlist that the account follows, fetched from the
// service by share token. create starts the fetch at once on the session's
// request executor; the songs are appended when they arrive (firing the
// change signal); a failed fetch leaves the list empty. The fetch belongs to
// the service client, which defines create.
#ifndef TULK_CORE_GOOGLEPLAY_GOOGLE_PLAY_SHARED_PLAYLIST_ARRAY_H_
#define TULK_CORE_GOOGLEPLAY_GOOGLE_PLAY_SHARED_PLAYLIST_ARRAY_H_

#include <string>

#include "core/model/non_local_array.h"

namespace Tulk {

class GooglePlaySession;

class GooglePlaySharedPlaylistArray : public NonLocalArray {
 public:
  static boost::shared_ptr<GooglePlaySharedPlaylistArray> create(
      std::string const& token, boost::shared_ptr<GooglePlaySession> const& session);

 protected:
  explicit GooglePlaySharedPlaylistArray(boost::shared_ptr<ISession> const& session)
      : NonLocalArray(session) {}
};

}  // namespace Tulk

#endif  // TULK_CORE_GOOGLEPLAY_GOOGLE_PLAY_SHARED_PLAYLIST_ARRAY_H_

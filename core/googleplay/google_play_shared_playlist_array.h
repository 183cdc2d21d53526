// The songs of a shared playlist that the account follows, fetched from the
// service by share token. create starts the fetch at once on the session's
// request executor; the songs are appended when they arrive (firing the
// change signal); a failed fetch leaves the list empty. The posted fetch
// holds the list and the session until it has run.
//
// Made only through create; owned by boost::shared_ptr.
#ifndef TULK_CORE_GOOGLEPLAY_GOOGLE_PLAY_SHARED_PLAYLIST_ARRAY_H_
#define TULK_CORE_GOOGLEPLAY_GOOGLE_PLAY_SHARED_PLAYLIST_ARRAY_H_

#include <string>

#include <boost/enable_shared_from_this.hpp>

#include "core/base/shared_from_this.h"
#include "core/googleplay/google_play_non_local_array.h"

namespace Tulk {

class GooglePlaySharedPlaylistArray
    : public GooglePlayNonLocalArray,
      public boost::enable_shared_from_this<GooglePlaySharedPlaylistArray> {
 public:
  static boost::shared_ptr<GooglePlaySharedPlaylistArray> create(
      std::string const& token, boost::shared_ptr<GooglePlaySession> const& session);
  ~GooglePlaySharedPlaylistArray() override;

  // Posts the one fetch; nothing when the session is gone.
  void fetch();

 private:
  friend class Base::SharedFromThis<GooglePlaySharedPlaylistArray>;
  GooglePlaySharedPlaylistArray(std::string const& token,
                                boost::shared_ptr<GooglePlaySession> const& session);

  std::string _token;
};

}  // namespace Tulk

#endif  // TULK_CORE_GOOGLEPLAY_GOOGLE_PLAY_SHARED_PLAYLIST_ARRAY_H_

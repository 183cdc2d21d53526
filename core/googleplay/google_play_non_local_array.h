// The base of the song lists the service keeps (radio feeds, shared
// playlists, the thumbs-up list): a non-local list that can reach its
// Google Play session again.
//
// Thread safety: that of NonLocalArray; googlePlaySession from any thread.
#ifndef TULK_CORE_GOOGLEPLAY_GOOGLE_PLAY_NON_LOCAL_ARRAY_H_
#define TULK_CORE_GOOGLEPLAY_GOOGLE_PLAY_NON_LOCAL_ARRAY_H_

#include <boost/shared_ptr.hpp>

#include "core/model/non_local_array.h"

namespace Tulk {

class GooglePlaySession;

class GooglePlayNonLocalArray : public NonLocalArray {
 public:
  explicit GooglePlayNonLocalArray(boost::shared_ptr<GooglePlaySession> const& session);
  ~GooglePlayNonLocalArray() override;

  // Empty once the session is gone.
  boost::shared_ptr<GooglePlaySession> googlePlaySession() const;
};

}  // namespace Tulk

#endif  // TULK_CORE_GOOGLEPLAY_GOOGLE_PLAY_NON_LOCAL_ARRAY_H_

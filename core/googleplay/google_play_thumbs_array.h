// The account's thumbs-up songs as the service keeps them, fetched once
// right after the list is made, on the session's request executor.
//
// Made only through create; owned by boost::shared_ptr.
#ifndef TULK_CORE_GOOGLEPLAY_GOOGLE_PLAY_THUMBS_ARRAY_H_
#define TULK_CORE_GOOGLEPLAY_GOOGLE_PLAY_THUMBS_ARRAY_H_

#include <boost/enable_shared_from_this.hpp>

#include "core/base/shared_from_this.h"
#include "core/googleplay/google_play_non_local_array.h"

namespace Tulk {

class GooglePlayThumbsArray : public GooglePlayNonLocalArray,
                              public boost::enable_shared_from_this<GooglePlayThumbsArray> {
 public:
  static boost::shared_ptr<GooglePlayThumbsArray> create(
      boost::shared_ptr<GooglePlaySession> const& session);
  ~GooglePlayThumbsArray() override;

  // Posts the one fetch; nothing when the session is gone.
  void fetch();

 private:
  friend class Base::SharedFromThis<GooglePlayThumbsArray>;
  explicit GooglePlayThumbsArray(boost::shared_ptr<GooglePlaySession> const& session);
};

}  // namespace Tulk

#endif  // TULK_CORE_GOOGLEPLAY_GOOGLE_PLAY_THUMBS_ARRAY_H_

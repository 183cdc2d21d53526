/*
 * Leaves the session to NonLocalArray and casts it back to the Google Play type on request, so no
 * second pointer has to be kept.
 */
#include "core/googleplay/google_play_non_local_array.h"

#include "core/googleplay/google_play_session.h"

namespace Tulk {

GooglePlayNonLocalArray::GooglePlayNonLocalArray(
    boost::shared_ptr<GooglePlaySession> const& session)
    : NonLocalArray(session) {}

GooglePlayNonLocalArray::~GooglePlayNonLocalArray() {}

boost::shared_ptr<GooglePlaySession> GooglePlayNonLocalArray::googlePlaySession() const {
  return boost::dynamic_pointer_cast<GooglePlaySession>(session().lock());
}

}  // namespace Tulk

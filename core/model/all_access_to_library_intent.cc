/*
 * Locks the weak session for the length of the call; once it is gone, applying does nothing.
 */
#include "core/model/all_access_to_library_intent.h"

#include "core/model/i_session.h"

namespace Tulk {

void AllAccessToLibraryIntent::apply(
    std::vector<boost::shared_ptr<ISong>> const& songs) const {
  boost::shared_ptr<ISession> const session = _session.lock();
  if (session) session->addAllAccessToLibrary(songs);
}

}  // namespace Tulk

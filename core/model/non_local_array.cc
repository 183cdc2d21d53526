/*
 * Adapts the session's song list to songs kept by the service, with a fixed set of hidden columns
 * and one intent appended to those of the base class.
 */
#include "core/model/non_local_array.h"

#include <boost/make_shared.hpp>

#include "core/model/all_access_to_library_intent.h"
#include "core/model/i_session.h"

namespace Tulk {

NonLocalArray::NonLocalArray(boost::shared_ptr<ISession> session)
    : SessionSongArray(session) {}

std::vector<std::string> NonLocalArray::hiddenColumns() const {
  return {"genre", "currentInstant", "playCount", "lastPlayed", "creationDate"};
}

std::vector<boost::shared_ptr<ISongIntent>> NonLocalArray::songIntents(
    std::vector<SongEntry> const& selection, std::string const& column) const {
  // Held for the whole call, so the session cannot vanish between this check and the making of the
  // intent.
  boost::shared_ptr<ISession> const owner = session().lock();
  if (!owner) return std::vector<boost::shared_ptr<ISongIntent>>();
  std::vector<boost::shared_ptr<ISongIntent>> result =
      SessionSongArray::songIntents(selection, column);
  if (owner->supportsUserPlaylists())
    result.push_back(boost::make_shared<AllAccessToLibraryIntent>(owner));
  return result;
}

}  // namespace Tulk

/*
 * Keeps the session alive for the length of the call and passes the entries to its library; an
 * expired session or absent library means nothing happens.
 */
#include "core/model/remove_from_library_intent.h"

#include "core/model/i_playlist.h"
#include "core/model/i_session.h"

namespace Tulk {

void RemoveFromLibraryIntent::applyToEntries(std::vector<SongEntry> const& entries) {
  boost::shared_ptr<ISession> const session = _session.lock();
  if (!session) return;
  boost::shared_ptr<IPlaylist> const library = session->libraryPlaylist();
  if (library) library->removeSongs(entries);
}

}  // namespace Tulk

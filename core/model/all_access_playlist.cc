/*
 * The base playlist takes the session weakly; the search array is created from it too.
 */
#include "core/model/all_access_playlist.h"

#include "core/model/free_search_array.h"

namespace Tulk {

AllAccessPlaylist::AllAccessPlaylist(boost::shared_ptr<ISession> session)
    : BasicPlaylist(session, "All Access", "free", FreeSearchArray::create(session)) {}

}  // namespace Tulk

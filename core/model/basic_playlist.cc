/*
 * Stores the id, name and shared song list that the accessors return; the session goes to
 * IPlaylist.
 */
#include "core/model/basic_playlist.h"

namespace Tulk {

BasicPlaylist::BasicPlaylist(boost::weak_ptr<ISession> session,
                             std::string const& name, std::string const& id,
                             boost::shared_ptr<ISongArray> songArray)
    : IPlaylist(session), _songArray(songArray), _id(id), _name(name) {}

}  // namespace Tulk

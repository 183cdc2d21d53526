/*
 * Represents a followed playlist through weak links to its session and its song list. The list is
 * made on request and shared for as long as some caller holds it; once the session is gone, no new
 * list is made and removal does nothing.
 */
#include "core/googleplay/remote_google_playlist.h"

#include "core/googleplay/google_play_session.h"
#include "core/googleplay/google_play_shared_playlist_array.h"

namespace Tulk {

boost::shared_ptr<RemoteGooglePlaylist> RemoteGooglePlaylist::create(
    std::string const& name, std::string const& id, std::string const& token,
    boost::weak_ptr<GooglePlaySession> const& session) {
  // The constructor takes the token before the id, the reverse of create. Both are strings, so the
  // compiler would not notice a swap.
  return Base::SharedFromThis<RemoteGooglePlaylist>(name, token, id, session).get();
}

RemoteGooglePlaylist::RemoteGooglePlaylist(std::string const& name,
                                           std::string const& token,
                                           std::string const& id,
                                           boost::weak_ptr<GooglePlaySession> const& session)
    : IPlaylist(boost::shared_ptr<ISession>(session.lock())),
      _name(name),
      _shareToken(token),
      _id(id),
      _googleSession(session) {}

boost::shared_ptr<ISongArray> RemoteGooglePlaylist::songArray() {
  boost::shared_ptr<GooglePlaySharedPlaylistArray> songs = _songArray.lock();
  if (songs) return songs;
  boost::shared_ptr<GooglePlaySession> const session = _googleSession.lock();
  if (!session) return boost::shared_ptr<ISongArray>();
  songs = GooglePlaySharedPlaylistArray::create(_shareToken, session);
  // A strong pointer here would keep the list alive with the playlist, and later requests would
  // not fetch again.
  _songArray = songs;
  return songs;
}

void RemoteGooglePlaylist::remove() {
  boost::shared_ptr<GooglePlaySession> const session = _googleSession.lock();
  if (session) session->removePlaylist(shared_from_this());
}

}  // namespace Tulk

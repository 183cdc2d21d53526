/*
 * Gives the thumbs-up playlist its songs, making the list on first use and remembering it only
 * weakly.
 */
#include "core/googleplay/google_play_thumbs_playlist.h"

#include <boost/thread/locks.hpp>

#include "core/googleplay/google_play_session.h"
#include "core/googleplay/google_play_thumbs_array.h"

namespace Tulk {

GooglePlayThumbsPlaylist::GooglePlayThumbsPlaylist(
    boost::weak_ptr<GooglePlaySession> const& session)
    : IPlaylist(boost::weak_ptr<ISession>(session.lock())), _googleSession(session) {}

boost::shared_ptr<ISongArray> GooglePlayThumbsPlaylist::songArray() {
  // Held from the check to the store, so two callers at once cannot each make a list and each
  // start a fetch.
  boost::lock_guard<boost::mutex> lock(_mutex);
  boost::shared_ptr<GooglePlayThumbsArray> songs = _songArray.lock();
  if (songs) return songs;
  boost::shared_ptr<GooglePlaySession> session = _googleSession.lock();
  if (!session) return boost::shared_ptr<ISongArray>();
  songs = GooglePlayThumbsArray::create(session);
  _songArray = songs;
  return songs;
}

}  // namespace Tulk

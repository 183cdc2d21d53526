/*
 * Fills a list with one shared playlist's songs in the background: create makes the object and
 * posts its fetch, and the task asks the session for the songs of the stored token and appends
 * them.
 */
#include "core/googleplay/google_play_shared_playlist_array.h"

#include "core/googleplay/google_play_session.h"

namespace Tulk {

boost::shared_ptr<GooglePlaySharedPlaylistArray> GooglePlaySharedPlaylistArray::create(
    std::string const& token, boost::shared_ptr<GooglePlaySession> const& session) {
  boost::shared_ptr<GooglePlaySharedPlaylistArray> list =
      Base::SharedFromThis<GooglePlaySharedPlaylistArray>(token, session).get();
  // Not done in the constructor, because shared_from_this works only once a shared_ptr owns the
  // object.
  list->fetch();
  return list;
}

GooglePlaySharedPlaylistArray::GooglePlaySharedPlaylistArray(
    std::string const& token, boost::shared_ptr<GooglePlaySession> const& session)
    : GooglePlayNonLocalArray(session), _token(token) {}

GooglePlaySharedPlaylistArray::~GooglePlaySharedPlaylistArray() {}

void GooglePlaySharedPlaylistArray::fetch() {
  boost::shared_ptr<GooglePlaySharedPlaylistArray> self = shared_from_this();
  boost::shared_ptr<GooglePlaySession> session = googlePlaySession();
  if (!session) return;
  session->requestExecutor().addTask(
      [self, session] { self->addEntries(session->sharedPlaylistSongs(self->_token)); });
}

}  // namespace Tulk

/*
 * Presents one station as a playlist whose songs are made on demand: songArray() hands out the
 * list still in use or has a new one created with the session. The name and the list pointer share
 * one mutex. Once the session is gone, a list in use is still returned, but no new one is made and
 * remove() does nothing.
 */
#include "core/googleplay/google_play_radio.h"

#include <boost/make_shared.hpp>
#include <boost/thread/locks.hpp>

#include "core/googleplay/google_play_radio_array.h"
#include "core/googleplay/google_play_session.h"
#include "core/model/playlist_delete_intent.h"

namespace Tulk {

boost::shared_ptr<GooglePlayRadio> GooglePlayRadio::create(
    std::string const& name, std::string const& stationId,
    boost::weak_ptr<GooglePlaySession> const& session) {
  return Base::SharedFromThis<GooglePlayRadio>(name, stationId, session).get();
}

GooglePlayRadio::GooglePlayRadio(std::string const& name, std::string const& stationId,
                                 boost::weak_ptr<GooglePlaySession> const& session)
    : IPlaylist(boost::weak_ptr<ISession>(session.lock())),
      _name(name),
      _stationId(stationId),
      _googleSession(session) {}

std::string GooglePlayRadio::name() {
  boost::lock_guard<boost::mutex> lock(_mutex);
  return _name;
}

void GooglePlayRadio::setName(std::string const& name) {
  boost::lock_guard<boost::mutex> lock(_mutex);
  _name = name;
}

boost::shared_ptr<ISongArray> GooglePlayRadio::songArray() {
  // Held from lookup to storing: if it were released between them, two callers could each create a
  // list and request the feed separately.
  boost::lock_guard<boost::mutex> lock(_mutex);
  boost::shared_ptr<GooglePlayRadioArray> songs = _songArray.lock();
  if (songs) return songs;
  boost::shared_ptr<GooglePlaySession> session = _googleSession.lock();
  if (!session) return boost::shared_ptr<ISongArray>();
  songs = GooglePlayRadioArray::create(_stationId, session);
  _songArray = songs;
  return songs;
}

void GooglePlayRadio::remove() {
  boost::shared_ptr<GooglePlaySession> session = _googleSession.lock();
  if (session) session->removeRadio(*this);
}

std::vector<boost::shared_ptr<IPlaylistIntent>> GooglePlayRadio::intents() {
  // Keeps the offered actions in step with isRemovable(), which also goes by the empty id.
  if (_stationId.empty()) return {};
  return {boost::make_shared<PlaylistDeleteIntent>(boost::weak_ptr<IPlaylist>(shared_from_this()))};
}

}  // namespace Tulk

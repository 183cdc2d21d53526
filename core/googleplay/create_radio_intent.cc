/*
 * Words the menu entry by the account's access and the kind, and defers the station request to a
 * queued task, which turns to the application only after createRadio has returned.
 */
#include "core/googleplay/create_radio_intent.h"

#include "core/contracts/i_app.h"
#include "core/googleplay/google_play_session.h"
#include "core/model/i_playlist.h"
#include "core/contracts/playlist_category.h"

namespace Tulk {

std::string CreateRadioIntent::name() const {
  std::string name = _session->isAllAccess() ? "Start Radio" : "Create Instant Mix";
  // Any other kind adds no suffix, yet apply still passes it to createRadio.
  if (_kind == "artist") name += " for Artist";
  else if (_kind == "album") name += " for Album";
  return name;
}

void CreateRadioIntent::apply(std::vector<boost::shared_ptr<ISong>> const& songs) const {
  if (songs.size() != 1) return;
  boost::shared_ptr<ISong> const song = songs.front();
  // The task captures these copies instead of this, so it stays valid if the intent is destroyed
  // before it runs.
  boost::shared_ptr<IApp> const app = _app;
  boost::shared_ptr<GooglePlaySession> const session = _session;
  std::string const kind = _kind;
  session->requestExecutor().addTask([song, app, session, kind] {
    boost::shared_ptr<IPlaylist> const station = session->createRadio(song, kind);
    if (!station) return;
    app->selectCategory(PlaylistCategory::Radio);
    app->setCurrentPlaylist(station, true);
  });
}

}  // namespace Tulk

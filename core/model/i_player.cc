/*
 * Routes a chosen entry to playEntry together with the application's current playlist, or an empty
 * one without an application object.
 */
#include "core/model/i_player.h"

#include "core/contracts/i_app.h"

namespace Tulk {

void IPlayer::playInSelectedPlaylist(SongEntry const& entry) {
  boost::shared_ptr<IApp> const app = IApp::instance();
  boost::shared_ptr<IPlaylist> const playlist =
      app ? app->currentPlaylistSignal().lastValue() : boost::shared_ptr<IPlaylist>();
  playEntry(playlist, entry);
}

}  // namespace Tulk

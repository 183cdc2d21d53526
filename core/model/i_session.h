// A source of a music library: one signed-in account is one session, and the
// session manager is a session that merges all the others.
//
// Sessions are always held by boost::shared_ptr; songs and playlists refer
// to their session weakly. The concrete session fires connected after a
// sign-in and categoriesChanged after its categories or their playlists
// changed, and it alone sets the busy value (true while it opens its store
// or refreshes).
//
// Thread safety: the signals follow Base::ValueSignal / Base::EventSignal;
// categories() answers a copy taken under the concrete session's lock, so
// categoryOfType may be called from any thread.
#ifndef TULK_CORE_MODEL_I_SESSION_H_
#define TULK_CORE_MODEL_I_SESSION_H_

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/contracts/i_paintable.h"
#include "core/base/connector.h"
#include "core/base/event_signal.h"
#include "core/base/value_signal.h"
#include "core/contracts/playlist_category.h"
#include "core/model/song.h"
#include "core/model/song_entry.h"

namespace Tulk {

class IApp;
class IPlaylist;
class IPlaybackData;
class ISongIntent;

class ISession {
 public:
  explicit ISession(boost::shared_ptr<IApp> const& app);

  // One batch of results. The caller passes an empty token first and the
  // same token variable on later calls for the same query, until a batch
  // comes back empty. By default every batch is empty.
  virtual std::vector<SongEntry> search(std::string const& query,
                                        std::string& token);
  virtual ~ISession();
  virtual boost::shared_ptr<IPlaylist> libraryPlaylist() = 0;
  // Returns at once; the reload runs on the session's executors.
  virtual void refresh() = 0;
  virtual void addAllAccessToLibrary(
      std::vector<boost::shared_ptr<ISong>> const& songs) = 0;
  // Empty when the session cannot give a stream.
  virtual boost::shared_ptr<IPlaybackData> playbackData(ISong const& song) = 0;
  // A copy of the session's categories in sidebar order.
  virtual std::vector<PlaylistCategory> categories() = 0;
  virtual bool supportsUserPlaylists() { return true; }
  // The ratings the player cycles through: none, thumbs down, thumbs up.
  virtual std::vector<int> allowedRatings() { return {0, 1, 5}; }
  virtual boost::shared_ptr<Gui::IPaintable> songIcon(
      boost::shared_ptr<ISong> const& song) = 0;
  virtual boost::shared_ptr<Gui::IPaintable> playlistIcon(
      boost::shared_ptr<IPlaylist> const& playlist) = 0;
  // The action that starts a station from one selected song, opened on the
  // column; empty (the default) where the session has no stations.
  virtual boost::shared_ptr<ISongIntent> radioIntent(
      boost::shared_ptr<IApp> const& app, std::string const& column);

  Base::Connector<Base::EventSignal> connected() {
    return Base::connector(_connected);
  }
  Base::Connector<Base::EventSignal> categoriesChanged() {
    return Base::connector(_categoriesChanged);
  }
  Base::ValueConnector<bool> busy() { return Base::connector(_busy); }
  boost::shared_ptr<IApp> app() const { return _app; }

  // A copy of the first category of that type; a fresh default category
  // (type 0, no playlists) when there is none, so that no caller can change
  // what "no category" means for anyone else.
  PlaylistCategory categoryOfType(int type);

 protected:
  Base::EventSignal _connected;
  Base::EventSignal _categoriesChanged;
  Base::ValueSignal<bool> _busy;

 private:
  boost::shared_ptr<IApp> _app;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_I_SESSION_H_

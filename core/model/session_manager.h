// The one session the user interface sees: it merges the categories of all
// signed-in sessions, stands for the playlists several sessions have in
// common ("My Library", "Search", "Thumbs Up", "Thumbs Down") with union
// playlists, offers the merged library grouped by artist, album, genre and
// album artist, passes refreshes on, and shows one busy value that is true
// while any session is busy.
//
// It owns the added sessions. Sessions' connected and categories-changed
// events are re-sent as its own through the default executor;
// categoriesChanged also fires on the caller's thread at the end of
// addSession and removeSession.
//
// Thread safety: addSession, removeSession and refresh may be called from
// any thread (a service signs in on a background task); _mutex guards the
// session list only. categories() (and searchPlaylist, which runs it) must
// be called on one thread, the main thread: two merges must not overlap.
// Made only through create.
#ifndef TULK_CORE_MODEL_SESSION_MANAGER_H_
#define TULK_CORE_MODEL_SESSION_MANAGER_H_

#include <atomic>
#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/unordered_map.hpp>

#include "core/model/i_categories_transformer.h"
#include "core/model/i_session.h"
#include "core/model/union_playlist.h"
#include "core/base/shared_from_this.h"

namespace Tulk {

class SessionManager : public ISession,
                       public boost::enable_shared_from_this<SessionManager> {
 public:
  static boost::shared_ptr<SessionManager> create(boost::shared_ptr<IApp> const& app);

  // Used by every later merge.
  void setCategoriesTransformer(
      boost::shared_ptr<ICategoriesTransformer> const& transformer);
  // Takes the session in (a session added twice is merged twice).
  void addSession(boost::shared_ptr<ISession> const& session);
  // Drops every occurrence of the session and recomputes busy over the rest.
  void removeSession(boost::shared_ptr<ISession> const& session);
  // The first playlist with id "free" of the merged categories; else the
  // library union.
  boost::shared_ptr<IPlaylist> searchPlaylist();
  std::vector<boost::shared_ptr<ISession>> sessions() const;

  // ISession
  boost::shared_ptr<IPlaylist> libraryPlaylist() override { return _libraryPlaylist; }
  void refresh() override;
  void addAllAccessToLibrary(std::vector<boost::shared_ptr<ISong>> const&) override {}
  boost::shared_ptr<IPlaybackData> playbackData(ISong const&) override {
    return boost::shared_ptr<IPlaybackData>();
  }
  // The merge. Main thread only.
  std::vector<PlaylistCategory> categories() override;
  // The owning session's icons while more than one session is merged.
  boost::shared_ptr<Gui::IPaintable> songIcon(boost::shared_ptr<ISong> const& song) override;
  boost::shared_ptr<Gui::IPaintable> playlistIcon(
      boost::shared_ptr<IPlaylist> const& playlist) override;

 private:
  friend class Base::SharedFromThis<SessionManager>;

  explicit SessionManager(boost::shared_ptr<IApp> const& app);

  void sessionConnected();
  void sessionCategoriesChanged();
  void sessionBusyChanged(bool busy);
  void recomputeBusy();
  // Merges the session's category into the result's category.
  void mergeCategory(
      PlaylistCategory const& from, PlaylistCategory& into,
      boost::unordered_map<UnionPlaylist*, std::vector<boost::shared_ptr<IPlaylist>>>&
          members);

  mutable boost::mutex _mutex;
  std::vector<boost::shared_ptr<ISession>> _sessions;
  boost::shared_ptr<ICategoriesTransformer> _categoriesTransformer;
  std::vector<PlaylistCategory> _baseCategories;
  boost::unordered_map<std::string, boost::shared_ptr<UnionPlaylist>> _unionPlaylists;
  boost::shared_ptr<UnionPlaylist> _libraryPlaylist;
  std::atomic<bool> _multipleSessions{false};
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_SESSION_MANAGER_H_

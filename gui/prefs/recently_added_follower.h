// Makes a change of the recently-added settings ("ShowLastItems",
// "ShowLastItemsCount", "ShowLastDaysCount") show at once: every session's
// Recently Added list is filtered anew with a predicate made from the
// settings as they are now. Without it a list keeps the predicate it was
// made with until the next start.
//
// A list made before the change keeps its id (the fingerprint of the way
// it counted when made) until the next start.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_PREFS_RECENTLY_ADDED_FOLLOWER_H_
#define TULK_GUI_PREFS_RECENTLY_ADDED_FOLLOWER_H_

#include <functional>
#include <vector>

#include <QObject>

#include <boost/shared_ptr.hpp>

namespace Tulk {

class IPlaylist;
class SessionManager;
class SettingsObserver;

class RecentlyAddedFollower : public QObject {
  Q_OBJECT

 public:
  // The playlists to look through for Recently Added lists.
  using Playlists = std::function<std::vector<boost::shared_ptr<IPlaylist>>()>;

  // settings outlives the follower.
  RecentlyAddedFollower(SettingsObserver& settings, Playlists const& playlists,
                        QObject* parent = nullptr);

  // Every playlist of every signed-in session, each session's own (not the
  // merged ones, whose lists are unions of the sessions' lists).
  static Playlists sessionPlaylists(boost::shared_ptr<SessionManager> const& sessions);
  // Whether the playlist is a Recently Added list, by the id it was made
  // with.
  static bool isRecentlyAdded(IPlaylist& playlist);

 private:
  void settingsChanged();

  SettingsObserver& _settings;
  Playlists const _playlists;
  // The observers run once when added: the lists are current then.
  bool _following = false;
};

}  // namespace Tulk

#endif  // TULK_GUI_PREFS_RECENTLY_ADDED_FOLLOWER_H_

// The sidebar's controller: builds the categories from the session
// manager and follows its changes, highlights whatever playlist the
// application object makes current, turns clicks into requests to the
// application object, renames playlists in place, offers a playlist's
// actions in a context menu and starts renaming a playlist just made.
//
// The sidebar never selects a row by itself: a click asks the application
// object to make the playlist current, and the current-playlist value that
// comes back selects its row.
//
// Main thread only. The core's values and events arrive through the
// default executor, which the program drains on the GUI thread.
#ifndef TULK_GUI_SIDEBAR_PLAYLIST_MANAGER_H_
#define TULK_GUI_SIDEBAR_PLAYLIST_MANAGER_H_

#include <functional>
#include <vector>

#include <QObject>

#include <boost/shared_ptr.hpp>

#include "gui/sidebar/playlist_wrapper.h"
#include "gui/sidebar/sidebar_tree.h"

class QMenu;
class QWidget;

namespace Base {
class SignalConnectionTokenBase;
}

namespace Tulk {

class IApp;
class IPlaylist;
class IPlaylistIntent;
class ISession;
class ISidebarView;
class SidebarModel;

class PlaylistManager : public QObject {
  Q_OBJECT

 public:
  // Seconds on a clock that only moves forward; the last select request
  // starts at 0, so the first click counts as long after it.
  typedef std::function<double()> Clock;
  // Asks the user to confirm a playlist action; true goes on.
  typedef std::function<bool(QWidget* parent, QString const& text)> Confirmation;

  // How long the row animations of an update last: a rename waits for them.
  static constexpr int kAnimationMilliseconds = 300;

  // categories: the session whose categories the sidebar lists; empty
  // means the application object's session manager, taken at set-up (it
  // exists only once the core has started).
  PlaylistManager(boost::shared_ptr<IApp> const& app,
                  boost::shared_ptr<ISession> const& categories = boost::shared_ptr<ISession>(),
                  QObject* parent = nullptr);
  ~PlaylistManager() override;

  SidebarModel* model() const { return _model; }
  // The view the controller shows its rows in and hears the user from
  // (null: none).
  void setView(ISidebarView* view);
  ISidebarView* view() const { return _view; }

  void setClock(Clock const& clock) { _clock = clock; }
  void setConfirmation(Confirmation const& confirmation) { _confirmation = confirmation; }

  // Once, after the core's start-up: builds the categories and follows the
  // session manager and the current playlist.
  void setupCategories();
  // Brings the rows in line with the last categories; true when any row
  // changed. The selection lands again afterwards, on the main queue.
  bool reloadTable();
  // Starts renaming the playlist's row; for a playlist the categories do
  // not hold yet, as soon as a rebuild places it.
  void startEditing(boost::shared_ptr<IPlaylist> const& playlist);

  // What the view forwards: a press on a row that is not selected, the end
  // of a single click (row -1 below the rows), a double click.
  void shouldSelectRow(int row);
  void singleClick(int row);
  void doubleClick(int row);
  void currentRowClicked();
  // A menu of the row's playlist's actions; null for a header, a spacer, no
  // row or a playlist without actions. The caller owns it.
  QMenu* menuForRow(int row, QWidget* parent = nullptr);
  // Applies the action at tag of the menu built last, after confirmation
  // when it asks for one.
  void menuItem(int tag);

  double lastSelectRequest() const { return _lastSelectRow; }

 signals:
  // The main window should show the album browser or the song list for the
  // current playlist.
  void adjustCollectionRequested();

 private:
  void rebuild();
  void selectPlaylist(PlaylistWrapperPtr const& wrapper);
  void startEditingObject(PlaylistWrapperPtr const& wrapper);
  // Every wrapper of the first category holding the playlist.
  std::vector<PlaylistWrapperPtr> wrappersOf(boost::shared_ptr<IPlaylist> const& playlist) const;
  void editWrappers(std::vector<PlaylistWrapperPtr> const& wrappers, bool afterAnimation);

  boost::shared_ptr<IApp> _app;
  boost::shared_ptr<ISession> _categories;
  SidebarModel* _model;
  ISidebarView* _view = nullptr;
  SidebarTree::Wanted _wanted;
  double _lastSelectRow = 0;
  std::vector<boost::shared_ptr<IPlaylistIntent>> _playlistIntents;
  boost::shared_ptr<IPlaylist> _pendingEdit;
  boost::shared_ptr<Base::SignalConnectionTokenBase> _categoriesConnection;
  boost::shared_ptr<Base::SignalConnectionTokenBase> _selectedPlaylistConnection;
  Clock _clock;
  Confirmation _confirmation;
};

}  // namespace Tulk

#endif  // TULK_GUI_SIDEBAR_PLAYLIST_MANAGER_H_

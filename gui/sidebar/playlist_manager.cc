/*
 * Drives the sidebar: it turns the session's categories into rows of the model, keeps the selected
 * row in step with the current playlist, and answers clicks, renames and context menus. Category
 * changes go through rebuild, which collects the wanted rows and hands them to the model in
 * reloadTable. Selections are queued to the event loop and look their row up again when they run,
 * since rows may have moved by then. setupCategories has to run before categories are followed.
 */
#include "gui/sidebar/playlist_manager.h"

#include <QMenu>
#include <QTimer>
#include <chrono>

#include "core/base/executor.h"
#include "core/contracts/i_app.h"
#include "core/model/i_playlist.h"
#include "core/model/i_playlist_intent.h"
#include "core/model/i_session.h"
#include "core/model/session_manager.h"
#include "gui/common/gui_connection.h"
#include "gui/sidebar/click_timing.h"
#include "gui/sidebar/i_sidebar_view.h"
#include "gui/sidebar/intent_confirmation.h"
#include "gui/sidebar/sidebar_model.h"

namespace Tulk {

namespace {

// The steady clock does not jump when the system time is changed. Its start is arbitrary, so only
// differences between two readings mean something.
double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

PlaylistManager::PlaylistManager(boost::shared_ptr<IApp> const& app,
                                 boost::shared_ptr<ISession> const& categories, QObject* parent)
    : QObject(parent),
      _app(app),
      _categories(categories),
      _model(new SidebarModel(app, this)),
      _clock(&steadySeconds),
      _confirmation(&confirmIntent) {}

PlaylistManager::~PlaylistManager() = default;

// The view may be null; each use of _view checks for that.
void PlaylistManager::setView(ISidebarView* view) {
  _view = view;
  if (view) view->setController(this);
}

void PlaylistManager::setupCategories() {
  // Categories given to the constructor take precedence over the application's session manager.
  if (!_categories) _categories = _app->sessionManager();
  if (!_categories) return;
  _wanted = SidebarTree::Wanted();
  rebuild();
  _categoriesConnection =
      connectOnGuiThread(_categories->categoriesChanged(), this, [this] { rebuild(); });
  _selectedPlaylistConnection = connectOnGuiThread(
      _app->currentPlaylistSignal(), this, [this](boost::shared_ptr<IPlaylist> playlist) {
        if (playlist) selectPlaylist(std::make_shared<PlaylistWrapper>(playlist));
      });
}

// Makes new wrappers each time, so a playlist is found again by comparing wrappers, not by their
// addresses.
void PlaylistManager::rebuild() {
  if (!_categories) return;
  _wanted = SidebarTree::Wanted();
  for (PlaylistCategory const& category : _categories->categories()) {
    std::string const name = category.name();
    _wanted.categories.push_back(name);
    std::vector<PlaylistWrapperPtr> wrappers;
    for (boost::shared_ptr<IPlaylist> const& playlist : category.playlists())
      if (playlist) wrappers.push_back(std::make_shared<PlaylistWrapper>(playlist));
    _wanted.playlists[name] = wrappers;
  }
  // Comes before selectPlaylist so that the current playlist's queued selection runs after the one
  // queued in here, and wins.
  bool const changed = reloadTable();
  if (boost::shared_ptr<IPlaylist> const current = _app->currentPlaylist())
    selectPlaylist(std::make_shared<PlaylistWrapper>(current));
  // A playlist asked to be renamed before the categories held it.
  if (_pendingEdit) {
    std::vector<PlaylistWrapperPtr> const wrappers = wrappersOf(_pendingEdit);
    if (!wrappers.empty()) {
      // Cleared before editing starts, so that the next rebuild does not open the name again.
      _pendingEdit.reset();
      editWrappers(wrappers, changed);
    }
  }
}

// Remembers the selected object rather than its number, because the update can shift rows. If a
// row is added above a selected row 3, the object is found again at row 4; if the object is gone,
// row 1 is selected.
bool PlaylistManager::reloadTable() {
  SidebarTree::RowObject const selected = _model->tree().object(_view ? _view->selectedRow() : -1);
  bool const changed = _model->update(_wanted);
  QTimer::singleShot(0, this, [this, selected] {
    int row = _model->tree().rowForObject(selected);
    if (row < 0) row = 1;
    if (_view) _view->selectRow(row);
  });
  return changed;
}

// Looks the playlist up twice: now, to queue nothing for one that has no row, and again when the
// queued call runs, as the tree may have changed in between.
void PlaylistManager::selectPlaylist(PlaylistWrapperPtr const& wrapper) {
  if (_model->tree().rowForPlaylist(*wrapper) < 0) return;
  QTimer::singleShot(0, this, [this, wrapper] {
    int const row = _model->tree().rowForPlaylist(*wrapper);
    if (row < 0 || !_view) return;
    _view->selectRow(row);
    _view->scrollToRow(row);
  });
}

void PlaylistManager::shouldSelectRow(int row) {
  // Taken for any row, playlist or not: singleClick measures its delay from here.
  _lastSelectRow = _clock();
  if (PlaylistWrapperPtr const wrapper = _model->tree().playlist(row))
    _app->setCurrentPlaylist(wrapper->playlist(), false);
}

void PlaylistManager::singleClick(int row) {
  _model->setEditingEnabled(false);
  PlaylistWrapperPtr const wrapper = _model->tree().playlist(row);
  bool const renamable = wrapper && wrapper->playlist()->isRenamable();
  bool const selected = row >= 0 && _view && row == _view->selectedRow();
  // A click 0.05 s after the select request does nothing. On the selected row of a renamable
  // playlist, one after 0.3 s counts as a click on the current row, and one after 2 s starts the
  // rename.
  switch (singleClickAction(_clock() - _lastSelectRow, renamable, selected)) {
    case SingleClickAction::StartEditing:
      // The wrapper cannot be null here: this action is returned only for a renamable playlist.
      startEditingObject(wrapper);
      break;
    case SingleClickAction::CurrentRowClicked:
      currentRowClicked();
      break;
    case SingleClickAction::Nothing:
      break;
  }
}

void PlaylistManager::doubleClick(int row) {
  if (PlaylistWrapperPtr const wrapper = _model->tree().playlist(row))
    _app->setCurrentPlaylist(wrapper->playlist(), true);
}

void PlaylistManager::currentRowClicked() {
  // Back from one grouping's songs to the whole album grid.
  if (boost::shared_ptr<IPlaylist> const current = _app->currentPlaylist())
    current->setSelectedGrouping(SongGrouping());
  emit adjustCollectionRequested();
}

// Editing is switched on before the view opens the row, since singleClick switches it off. The
// wrapper must not be null.
void PlaylistManager::startEditingObject(PlaylistWrapperPtr const& wrapper) {
  _model->setEditingEnabled(true);
  int const row = _model->tree().rowForPlaylist(*wrapper);
  if (row < 0 || !_view) return;
  _view->editRow(row);
}

// Returns the matches of the first category, in the wanted order, that has any. A playlist held by
// two categories is therefore edited only in the earlier one.
std::vector<PlaylistWrapperPtr> PlaylistManager::wrappersOf(
    boost::shared_ptr<IPlaylist> const& playlist) const {
  PlaylistWrapper const wanted(playlist);
  for (std::string const& category : _wanted.categories) {
    auto const found = _wanted.playlists.find(category);
    if (found == _wanted.playlists.end()) continue;
    std::vector<PlaylistWrapperPtr> matches;
    for (PlaylistWrapperPtr const& wrapper : found->second)
      if (wrapper->isEqual(wanted)) matches.push_back(wrapper);
    if (!matches.empty()) return matches;
  }
  return {};
}

// When the rows have just changed, the edit waits for kAnimationMilliseconds. The lambda holds its
// own copy of the wrappers, which keeps them alive until then.
void PlaylistManager::editWrappers(std::vector<PlaylistWrapperPtr> const& wrappers,
                                   bool afterAnimation) {
  auto edit = [this, wrappers] {
    for (PlaylistWrapperPtr const& wrapper : wrappers) startEditingObject(wrapper);
  };
  if (afterAnimation)
    QTimer::singleShot(kAnimationMilliseconds, this, edit);
  else
    edit();
}

void PlaylistManager::startEditing(boost::shared_ptr<IPlaylist> const& playlist) {
  if (!playlist) return;
  bool const changed = reloadTable();
  std::vector<PlaylistWrapperPtr> const wrappers = wrappersOf(playlist);
  if (wrappers.empty()) {
    // The session asks before its categories show the new playlist: the
    // next rebuild that places it starts the rename.
    _pendingEdit = playlist;
    return;
  }
  // Drops an older request still waiting, so that a later rebuild does not start that rename as
  // well.
  _pendingEdit.reset();
  editWrappers(wrappers, changed);
}

// Returns null for a row without a playlist and for a playlist without intents, so a caller must
// check before showing the menu.
QMenu* PlaylistManager::menuForRow(int row, QWidget* parent) {
  PlaylistWrapperPtr const wrapper = _model->tree().playlist(row);
  if (!wrapper) return nullptr;
  // Kept in a member because each action carries only an index into this list; the next menu
  // replaces it.
  _playlistIntents = wrapper->playlist()->intents();
  if (_playlistIntents.empty()) return nullptr;
  QMenu* menu = new QMenu(parent);
  for (std::size_t tag = 0; tag < _playlistIntents.size(); ++tag) {
    QAction* action =
        menu->addAction(QString::fromStdString(_playlistIntents[tag]->name()));
    action->setData(static_cast<int>(tag));
    connect(action, &QAction::triggered, this, [this, tag] { menuItem(static_cast<int>(tag)); });
  }
  return menu;
}

void PlaylistManager::menuItem(int tag) {
  if (tag < 0 || static_cast<std::size_t>(tag) >= _playlistIntents.size()) return;
  // This copy keeps the intent alive while the confirmation box runs its own event loop, even if
  // the list is replaced meanwhile.
  boost::shared_ptr<IPlaylistIntent> const intent = _playlistIntents[static_cast<std::size_t>(tag)];
  if (intent->needsConfirmation() &&
      !_confirmation(_view ? _view->dialogParent() : nullptr,
                     QString::fromStdString(intent->confirmationText())))
    return;
  intent->apply();
}

}  // namespace Tulk

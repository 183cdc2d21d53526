/*
 * Connects the current playlist, the stored settings and the song table's view. A playlist,
 * search, sort or reload ends in reloadTable, which updates the empty-list message, the model's
 * rows and the song count. Changes that can move rows run between rowsWillMove and rowsMoved,
 * which carry the selection and scroll position over by song, not by row number. The sort order
 * lives in the settings and is read back whenever it is needed. setView has to come before start
 * and before the model reports changes, since the handlers use the view unchecked.
 */
#include "gui/table/song_list_controller.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStringList>

#include "core/app/theme_manager.h"
#include "core/base/executor.h"
#include "core/contracts/i_app.h"
#include "core/contracts/settings_keys.h"
#include "core/model/drag_manager.h"
#include "core/model/i_player.h"
#include "core/model/i_playlist.h"
#include "core/model/i_song_intent.h"
#include "core/model/song_predicate.h"
#include "gui/common/gui_connection.h"
#include "gui/common/settings_observer.h"
#include "gui/table/big_message_view.h"
#include "gui/table/search_field.h"
#include "gui/table/song_columns.h"
#include "gui/table/song_table_model.h"
#include "gui/table/sort_descriptors.h"
#include "gui/table/value_transformers.h"

namespace Tulk {

// Gives "Artist - Title"; when either part is empty the other stands alone, without the separator.
QString songCopyText(std::string const& artist, std::string const& title) {
  if (artist.empty()) return QString::fromStdString(title);
  if (title.empty()) return QString::fromStdString(artist);
  return QString::fromStdString(artist) + QStringLiteral(" - ") + QString::fromStdString(title);
}

SongListController::SongListController(boost::shared_ptr<IApp> const& app,
                                       SettingsObserver& settings, QObject* parent)
    : QObject(parent),
      _app(app),
      _settings(settings),
      _model(new SongTableModel(app ? &app->dragManager() : nullptr, this)),
      _columns(settings) {
  // Both callbacks look up the playlist when they run, so a drop goes to the playlist current at
  // that moment. Without one the move reports false.
  _model->setDropHandler(
      [this] { return dropAllowed(); },
      [this](std::vector<SongEntry> const& moved, SongEntry const& after,
             SongEntry const& before) {
        boost::shared_ptr<IPlaylist> const playlist = _app ? _app->currentPlaylist() : nullptr;
        return playlist && playlist->moveSongs(moved, after, before);
      });
  _model->setRatingCycler([this](boost::shared_ptr<ISong> const& song) { cycleRating(song); });
  connect(_model, &SongTableModel::contentAboutToChange, this, &SongListController::rowsWillMove);
  connect(_model, &SongTableModel::contentChanged, this, &SongListController::listChanged);
  connect(_model, &SongTableModel::songsDropped, this, [this] {
    _view->clearSelection();
    reloadTableForced();
  });
}

SongListController::~SongListController() {}

void SongListController::setView(ISongTableView* view) {
  _view = view;
  _view->setModel(_model);
  if (_app && _app->themeManager()) _view->setRatingTheme(_app->themeManager()->theme());
  _view->setController(this);
  updateSortIndicator(storedSortOrder());
  reloadTable();
}

void SongListController::start() {
  // The one place that switches a new user to playlist order.
  if (!_settings.boolForKey(kFirstPositionOrderKey)) {
    // Written before the sort so that later starts take the other branch and leave the user's own
    // order alone.
    _settings.setIntegerForKey(kFirstPositionOrderKey, 1);
    sortByKey("position", true);
  } else {
    // A single stored descriptor (as earlier versions stored on a first run) is
    // given to the table as a header click would: expanded by the core.
    SortDescriptors const stored =
        pairsFromSettingsValue(_settings.listForKey(kSortDescriptorsKey));
    if (stored.size() == 1) sortByKey(stored.front().first, stored.front().second);
  }
  // Without an app the stored order is still settled above; there is just no playlist or player to
  // follow.
  if (!_app) return;
  _playlistConnection = connectOnGuiThread(
      _app->currentPlaylistSignal(), this,
      [this](boost::shared_ptr<IPlaylist> playlist) { showPlaylist(playlist); });
  boost::shared_ptr<IPlayer> const player = _app->player();
  if (player) {
    _playedConnection = connectOnGuiThread(
        player->playedSong(), this, [this](SongEntry entry) { _model->setPlayedEntry(entry); });
    // A rating changed elsewhere (a shortcut, the player's own value): the
    // rows show it at once.
    _ratingConnection =
        connectOnGuiThread(player->ratingChanged(), this, [this] { _model->repaintRows(); });
  }
}

// ---- search and filtering ----

void SongListController::search() {
  emit searched();
  QString const text = _view->searchText();
  boost::shared_ptr<IPlaylist> const playlist = _app ? _app->currentPlaylist() : nullptr;
  if (!playlist) {
    _view->scrollToTop();
    return;
  }
  // Opened before the content is swapped, while the view still shows the old rows, and closed by
  // rowsMoved(true) below. The return for a missing playlist comes first, so the pair stays
  // balanced.
  rowsWillMove();
  boost::shared_ptr<ISongArray> const list = playlist->songArray();
  boost::shared_ptr<ISongArray> const& shown = _model->content();
  bool const same = shown == list || (shown && shown->isSameAs(list.get()));
  // When the playlist's array counts as the same list, the model keeps the array it has, and the
  // sort order below is set on that one.
  if (!same) setContent(list);
  setSortDescriptorsForVisibleEntries();
  filterChanged(text, _searchCategory);
  rowsMoved(true);
}

void SongListController::chooseSearchCategory(int index) {
  _categoryMenuUsed = true;
  _view->checkSearchCategory(index);
  _searchCategory = searchKeyForMenuIndex(index);
  search();
}

void SongListController::showPlaylist(boost::shared_ptr<IPlaylist> const& playlist) {
  if (!playlist) return;
  SongPredicate const filter = playlist->filterPredicate();
  // The menu's check mark follows only once the user has used the menu.
  if (_categoryMenuUsed) _view->checkSearchCategory(menuIndexForSearchKey(filter.key()));
  _view->setSearchText(QString::fromStdString(filter.value()));
  // The text now in the field came from the playlist, so search must not write it back:
  // _searchCategory may still hold a category chosen for another playlist and would replace this
  // filter's key. Only the write is skipped; the table and column menu are still brought up to
  // date.
  _ignoreSearch = true;
  search();
  _ignoreSearch = false;
}

// Stores the filter before reloading, so that the count and placeholder are read after it. No
// chosen category becomes an empty key in the predicate.
void SongListController::filterChanged(QString const& text,
                                       std::optional<std::string> const& key) {
  if (!_ignoreSearch) {
    boost::shared_ptr<IPlaylist> const playlist = _app ? _app->currentPlaylist() : nullptr;
    if (playlist)
      playlist->setFilterPredicate(
          SongPredicate(key ? *key : std::string(), text.toStdString()));
  }
  reloadTable();
  setupToggleColumnMenu();
}

void SongListController::setContent(boost::shared_ptr<ISongArray> const& list) {
  _model->setContent(list);
}

// Closes the move that rowsWillMove opened on contentAboutToChange, so the model has to emit the
// two signals as a pair.
void SongListController::listChanged() {
  reloadTable();
  rowsMoved(false);
}

// ---- the selection follows the songs ----

void SongListController::selectionChanged() {
  // Changes reported while rows move come from the update itself. Keeping them would overwrite the
  // songs that rowsMoved still has to find again.
  if (_rowsMoving == 0) keepSelection();
}

// Records the selected songs with their rows, in two lists that stay parallel because an invalid
// entry is left out of both. The current song is kept only if its row is also selected: with rows
// 3 and 5 selected and row 7 current, none is kept.
void SongListController::keepSelection() {
  _kept = KeptSelection();
  _keptList = _model->content();
  for (int row : _view->selectedRows()) {
    SongEntry const entry = _model->entryAt(row);
    if (!entry.valid()) continue;
    _kept.entries.push_back(entry);
    _kept.rows.push_back(row);
  }
  int const current = _view->currentRow();
  for (std::size_t i = 0; i < _kept.rows.size(); ++i)
    if (_kept.rows[i] == current) _kept.current = _kept.entries[i];
}

// Calls nest, and only the outermost one takes the anchor, so each call needs its own rowsMoved.
// sortChanged, for example, stays one move even if the model reports a change of content inside
// it.
void SongListController::rowsWillMove() {
  if (_rowsMoving++ > 0) return;
  // The rows kept are those on screen still: the view has not been told of
  // the move yet. The current row is the one to keep in place, else the
  // first selected row in view.
  _anchor.reset();
  // With rows 4, 9 and 12 kept, 4 out of view and 12 current, row 9 becomes the anchor first and
  // 12 then replaces it. If 12 is out of view as well, 9 remains.
  for (std::size_t i = 0; i < _kept.rows.size(); ++i) {
    std::optional<int> const offset = _view->rowOffsetInView(_kept.rows[i]);
    if (!offset) continue;
    bool const current = _kept.entries[i] == _kept.current;
    if (!_anchor || current) _anchor = ViewAnchor{_kept.entries[i], *offset};
    if (current) break;
  }
}

void SongListController::rowsMoved(bool reordered) {
  // Inner calls only count down, and a call without an open move is ignored, so the count never
  // drops below zero.
  if (_rowsMoving == 0 || --_rowsMoving > 0) return;
  boost::shared_ptr<ISongArray> const list = _model->content();
  // A different list starts with no selection and no anchor; songs are followed only within the
  // list they were selected in.
  bool const sameList = list && (list == _keptList || list->isSameAs(_keptList.get()));
  KeptSelection const kept = sameList ? _kept : KeptSelection();
  std::optional<ViewAnchor> const anchor = sameList ? _anchor : std::nullopt;
  int const rows = _model->rowCount();
  FollowedSelection const followed = followSelection(
      kept, anchor,
      [&list, rows](SongEntry const& entry) -> std::int64_t {
        // A song the list places beyond the model's rows counts as missing: index 120 in a model
        // of 100 rows gives -1.
        std::int64_t const row = list ? list->indexOf(entry) : -1;
        return row < rows ? row : -1;
      },
      reordered);
  // Raised again while the selection and scroll are applied, so that selectionChanged does not
  // record a half-finished state. Once it is back at zero, keepSelection stores the final result
  // together with the new list.
  ++_rowsMoving;
  _view->setSelection(followed.rows, followed.current);
  switch (followed.scroll) {
    case FollowedSelection::kKeepScroll:
      break;
    case FollowedSelection::kToTop:
      _view->scrollToTop();
      break;
    case FollowedSelection::kRowAtOffset:
      _view->scrollRowTo(followed.scrollRow, followed.offset);
      break;
    case FollowedSelection::kRowIntoView:
      _view->scrollRowIntoView(followed.scrollRow);
      break;
  }
  --_rowsMoving;
  _anchor.reset();
  keepSelection();
}

// ---- sorting ----

SortDescriptors SongListController::storedSortOrder() const {
  // Read from the settings at each call, so a new order takes effect as soon as sortByKey has
  // written it. An empty result falls back to the default order.
  SortDescriptors const stored = pairsFromSettingsValue(_settings.listForKey(kSortDescriptorsKey));
  return stored.empty() ? defaultSortOrder() : stored;
}

void SongListController::setSortDescriptorsForVisibleEntries() {
  SortDescriptors const order = storedSortOrder();
  updateSortIndicator(order);
  if (_model->content()) _model->content()->setSortDescriptors(order);
}

void SongListController::sortChanged() {
  rowsWillMove();
  setSortDescriptorsForVisibleEntries();
  reloadTable();
  rowsMoved(true);
}

// With "artist" stored as ascending, a click on Artist asks for descending and a click on Year for
// ascending. The stored sort key is mapped to its column before the comparison, as the two may
// differ.
void SongListController::headerClicked(int column) {
  std::string const key = SongTableModel::keyOf(column);
  SortDescriptors const current = storedSortOrder();
  // The sorted column's header turns the order round; another starts ascending.
  bool ascending = true;
  if (!current.empty() && columnForSortKey(current.front().first) == key)
    ascending = !current.front().second;
  sortByKey(key, ascending);
}

void SongListController::sortByKey(std::string const& key, bool ascending) {
  std::optional<SortDescriptors> const order = sortOrderForHeaderClick(key, ascending);
  if (!order) {
    // The header flipped its own indicator: put it back.
    updateSortIndicator(storedSortOrder());
    return;
  }
  // Has to be stored first, because sortChanged reads the order back from the settings.
  _settings.setValue(kSortDescriptorsKey, settingsValueFromPairs(*order));
  sortChanged();
}

// Only the first descriptor is shown. If its key has no column, songColumnIndex gives -1, the same
// value an empty order passes.
void SongListController::updateSortIndicator(SortDescriptors const& order) {
  if (order.empty()) {
    _view->setSortIndicator(-1, true);
    return;
  }
  _view->setSortIndicator(songColumnIndex(columnForSortKey(order.front().first)),
                          order.front().second);
}

// ---- reloading ----

void SongListController::reloadTable() {
  // No list counts as zero songs. The selection is not handled here; callers that need it kept put
  // this call between rowsWillMove and rowsMoved.
  boost::shared_ptr<ISongArray> const& list = _model->content();
  std::uint64_t const count = list ? list->count() : 0;
  if (count > 0) {
    _view->hideEmptyListMessage();
  } else {
    showBigText();
  }
  _model->reload();
  _view->setSongCount(arrayCountText(count));
}

// Has the array refresh itself before the rows are reloaded, which a drop needs because the move
// was made in the playlist.
void SongListController::reloadTableForced() {
  rowsWillMove();
  if (_model->content()) _model->content()->refresh();
  reloadTable();
  rowsMoved(false);
}

void SongListController::showBigText() {
  boost::shared_ptr<ISongArray> const& list = _model->content();
  _view->showEmptyListMessage(list ? QString::fromStdString(list->placeholderText()) : QString());
}

// ---- columns ----

std::vector<std::string> SongListController::listHiddenColumns() const {
  boost::shared_ptr<ISongArray> const& list = _model->content();
  return list ? list->hiddenColumns() : std::vector<std::string>();
}

// The view's present flags are the starting point here and in toggleColumn; _columns works out the
// new ones from them and from the columns the list itself hides.
void SongListController::setupToggleColumnMenu() {
  std::vector<std::string> const listHidden = listHiddenColumns();
  applyColumnState(_columns.update(_view->hiddenColumns(), listHidden), listHidden);
}

void SongListController::toggleColumn(std::string const& title) {
  std::vector<std::string> const listHidden = listHiddenColumns();
  applyColumnState(_columns.toggle(_view->hiddenColumns(), title, listHidden), listHidden);
}

void SongListController::applyColumnState(std::vector<bool> const& hidden,
                                          std::vector<std::string> const& listHidden) {
  // Applied before the menu comparison, so an unchanged menu never holds back the columns.
  _view->setHiddenColumns(hidden);
  std::vector<ColumnMenuItem> const items = ColumnVisibility::menuItems(hidden, listHidden);
  // Every keystroke of a search comes here: an unchanged menu is kept.
  if (_columnMenuSet && items == _columnMenuItems) return;
  // Without this flag a first, empty set of items would equal the empty starting value and the
  // menu would never be set.
  _columnMenuSet = true;
  _columnMenuItems = items;
  std::vector<SongMenuItem> menu;
  // The view holds on to these actions, so they may outlive the controller; the pointer then turns
  // null and the action does nothing.
  QPointer<SongListController> const self(this);
  for (ColumnMenuItem const& item : items) {
    SongMenuItem entry;
    entry.title = item.title;
    entry.checkable = true;
    entry.checked = item.checked;
    std::string const title = item.title;
    entry.action = [self, title] {
      if (self) self->toggleColumn(title);
    };
    menu.push_back(entry);
  }
  _view->setColumnMenu(menu);
}

// ---- actions on rows ----

void SongListController::play(SongEntry const& entry) {
  // A play function, when set, takes the place of the player entirely.
  if (_play) {
    _play(entry);
    return;
  }
  if (!_app) return;
  boost::shared_ptr<IPlayer> const player = _app->player();
  if (player) player->playInSelectedPlaylist(entry);
}

void SongListController::playChosenRow() {
  if (!_view) return;
  std::vector<int> const chosen = _view->selectedRows();
  // The first of the selected rows wins over the current row, which serves only when nothing is
  // selected. The range check below also covers a view with no current row.
  int const row = chosen.empty() ? _view->currentRow() : chosen.front();
  if (row < 0 || row >= _model->rowCount()) return;
  SongEntry const entry = _model->entryAt(row);
  if (entry.song()) play(entry);
}

void SongListController::searchByAttribute(SongEntry const& entry, std::string const& key) {
  if (_app) _app->searchByAttribute(entry, key);
}

// Does not repaint the rows; the ratingChanged connection made in start does that.
void SongListController::cycleRating(boost::shared_ptr<ISong> const& song) {
  if (!song || !_app) return;
  boost::shared_ptr<IPlayer> const player = _app->player();
  if (player) player->cycleRating(song);
}

void SongListController::copySelectionToClipboard() {
  QStringList lines;
  for (int row : _view->selectedRows()) {
    boost::shared_ptr<ISong> const song = _model->entryAt(row).song();
    if (song) lines << songCopyText(song->artist(), song->title());
  }
  // With no song to copy, the clipboard keeps what it had.
  if (lines.isEmpty()) return;
  QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

std::vector<SongMenuItem> SongListController::menuForRows(std::vector<int> const& rows,
                                                          int column) {
  std::vector<SongMenuItem> menu;
  std::vector<SongEntry> entries;
  for (int row : rows) {
    SongEntry const entry = _model->entryAt(row);
    if (entry.song()) entries.push_back(entry);
  }
  // The menu's actions share this one list and read it when they run. Its entries are weak, so an
  // open menu does not keep songs alive.
  _contextMenuSongs.clear();
  for (SongEntry const& entry : entries) _contextMenuSongs.emplace_back(entry);
  boost::shared_ptr<ISongArray> const list = _model->content();
  if (entries.empty() || !list) return menu;

  QPointer<SongListController> const self(this);
  auto itemFor = [self](boost::shared_ptr<ISongIntent> const& intent) {
    SongMenuItem item;
    item.title = intent->name();
    item.action = [self, intent] {
      if (!self) return;
      // Songs are looked up again when the item is chosen: if one of three has gone, the intent
      // gets the other two, and with none left it is not run.
      std::vector<SongEntry> alive;
      for (WeakSongEntry const& weak : self->_contextMenuSongs) {
        SongEntry const entry = weak.lock();
        if (entry.song()) alive.push_back(entry);
      }
      if (!alive.empty()) intent->applyToEntries(alive);
    };
    return item;
  };
  for (auto const& group : list->groupedSongIntents(entries)) {
    SongMenuItem submenu;
    submenu.title = group.first;
    for (auto const& intent : group.second)
      if (intent) submenu.submenu.push_back(itemFor(intent));
    menu.push_back(submenu);
  }
  // A column outside the table gives an empty key, so the list is asked for intents without a
  // particular column.
  std::string const key = column >= 0 && column < _model->columnCount()
                              ? SongTableModel::keyOf(column)
                              : std::string();
  for (auto const& intent : list->songIntents(entries, key))
    if (intent) menu.push_back(itemFor(intent));
  return menu;
}

bool SongListController::dropAllowed() const {
  // A drop changes positions, which shows only while the table is sorted by "position"; either
  // direction will do. The playlist must also be renamable, which serves here as the test for one
  // the user may rearrange.
  SortDescriptors const order = storedSortOrder();
  if (order.empty() || order.front().first != "position") return false;
  boost::shared_ptr<IPlaylist> const playlist = _app ? _app->currentPlaylist() : nullptr;
  return playlist && playlist->isRenamable();
}

}  // namespace Tulk

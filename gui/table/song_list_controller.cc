#include "gui/table/song_list_controller.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>

#include "gui/table/big_message_view.h"
#include "gui/table/search_field.h"
#include "gui/table/song_columns.h"
#include "gui/table/song_item_delegate.h"
#include "gui/table/song_table_model.h"
#include "gui/table/song_table_pane.h"
#include "gui/table/song_table_view.h"
#include "gui/table/sort_descriptors.h"
#include "gui/table/value_transformers.h"
#include "core/app/theme_manager.h"
#include "core/contracts/i_app.h"
#include "core/base/executor.h"
#include "core/linux/settings_file_preferences.h"
#include "core/model/drag_manager.h"
#include "core/model/i_playlist.h"
#include "core/model/i_song_intent.h"
#include "core/model/song_predicate.h"
#include "core/model/i_player.h"

namespace Tulk {

namespace {

char const kFirstPositionOrderKey[] = "EverUsedVersionWithPositionBasedOrder";

}  // namespace

QString songCopyText(std::string const& artist, std::string const& title) {
  if (artist.empty()) return QString::fromStdString(title);
  if (title.empty()) return QString::fromStdString(artist);
  return QString::fromStdString(artist) + QStringLiteral(" - ") + QString::fromStdString(title);
}

SongListController::SongListController(boost::shared_ptr<IApp> const& app,
                                       SettingsFilePreferences& settings, SongTablePane* pane,
                                       SearchField* searchField, QObject* parent)
    : QObject(parent),
      _app(app),
      _settings(settings),
      _pane(pane),
      _searchField(searchField),
      _model(new SongTableModel(app ? &app->dragManager() : nullptr, this)),
      _columns(settings) {
  SongTableView* table = _pane->table();
  table->setSongModel(_model);
  _model->setDropHandler(
      [this] { return dropAllowed(); },
      [this](std::vector<SongEntry> const& moved, SongEntry const& after,
             SongEntry const& before) {
        boost::shared_ptr<IPlaylist> const playlist = _app ? _app->currentPlaylist() : nullptr;
        return playlist && playlist->moveSongs(moved, after, before);
      });
  connect(_model, &SongTableModel::contentChanged, this, &SongListController::listChanged);
  connect(_model, &SongTableModel::songsDropped, this, [this] {
    _pane->table()->clearSelection();
    reloadTableForced();
  });
  connect(table, &SongTableView::playRequested, this, &SongListController::play);
  connect(table, &SongTableView::linkSearchRequested, this,
          [this](SongEntry const& entry, QString const& key) {
            if (_app) _app->searchByAttribute(entry, key.toStdString());
          });
  connect(table, &SongTableView::copyRequested, this,
          &SongListController::copySelectionToClipboard);
  connect(table, &SongTableView::headerClicked, this, &SongListController::headerClicked);
  connect(table, &SongTableView::columnsMoved, this, &SongListController::setupToggleColumnMenu);
  table->setMenuProvider(
      [this](std::vector<int> const& rows, int column) { return menuForRows(rows, column); });
  table->songDelegate()->setRatingClicked(
      [this](boost::shared_ptr<ISong> const& song) { cycleRating(song); });
  if (_app && _app->themeManager()) table->setCoreTheme(_app->themeManager()->theme());
  if (_searchField) {
    // Only the user's typing searches: restoring a playlist's text does not.
    connect(_searchField, &QLineEdit::textEdited, this, [this] { search(); });
    connect(_searchField, &SearchField::categoryChosen, this,
            &SongListController::chooseSearchCategory);
  }
  updateSortIndicator(storedSortOrder());
  reloadTable();
}

SongListController::~SongListController() {
  if (_columnMenu) delete _columnMenu;
}

void SongListController::start() {
  if (!_settings.boolForKey(kFirstPositionOrderKey)) {
    _settings.setIntegerForKey(kFirstPositionOrderKey, 1);
    sortByKey("position", true);
  } else {
    // A single stored descriptor (as the window stores on a first run) is
    // given to the table as a header click would: expanded by the core.
    SortDescriptors const stored =
        pairsFromSettingsValue(_settings.valueForKey(kSortDescriptorsKey));
    if (stored.size() == 1) sortByKey(stored.front().first, stored.front().second);
  }
  if (!_app) return;
  QPointer<SongListController> self(this);
  _playlistConnection = _app->currentPlaylistSignal().connect(
      [self](boost::shared_ptr<IPlaylist> playlist) {
        if (self) self->showPlaylist(playlist);
      },
      Base::defaultExecutor());
  boost::shared_ptr<IPlayer> const player = _app->player();
  if (player) {
    _playedConnection = player->playedSong().connect(
        [self](SongEntry entry) {
          if (self) self->_model->setPlayedEntry(entry);
        },
        Base::defaultExecutor());
  }
}

// ---- search and filtering ----

void SongListController::search() {
  SongTableView* table = _pane->table();
  table->scrollToTop();
  _playFirstPending = false;
  emit searched();
  QString const text = _searchField ? _searchField->text() : QString();
  boost::shared_ptr<IPlaylist> const playlist = _app ? _app->currentPlaylist() : nullptr;
  if (!playlist) return;
  boost::shared_ptr<ISongArray> const list = playlist->songArray();
  boost::shared_ptr<ISongArray> const& shown = _model->content();
  bool const same = shown == list || (shown && shown->isSameAs(list.get()));
  if (!same) setContent(list);
  setSortDescriptorsForVisibleEntries();
  filterChanged(text, _searchCategory);
}

void SongListController::chooseSearchCategory(int index) {
  _categoryMenuUsed = true;
  if (_searchField) _searchField->checkCategory(index);
  _searchCategory = searchKeyForMenuIndex(index);
  search();
}

void SongListController::showPlaylist(boost::shared_ptr<IPlaylist> const& playlist) {
  if (!playlist) return;
  SongPredicate const filter = playlist->filterPredicate();
  // The menu's check mark follows only once the user has used the menu.
  if (_categoryMenuUsed && _searchField)
    _searchField->checkCategory(menuIndexForSearchKey(filter.key()));
  if (_searchField) _searchField->setText(QString::fromStdString(filter.value()));
  _ignoreSearch = true;
  search();
  _ignoreSearch = false;
}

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

void SongListController::listChanged() {
  reloadTable();
  if (_playFirstPending) {
    _playFirstPending = false;
    if (_playFirst) _playFirst();
  }
}

// ---- sorting ----

SortDescriptors SongListController::storedSortOrder() const {
  SortDescriptors const stored = pairsFromSettingsValue(_settings.valueForKey(kSortDescriptorsKey));
  return stored.empty() ? defaultSortOrder() : stored;
}

void SongListController::setSortDescriptorsForVisibleEntries() {
  _pane->table()->scrollToTop();
  SortDescriptors const order = storedSortOrder();
  updateSortIndicator(order);
  if (_model->content()) _model->content()->setSortDescriptors(order);
}

void SongListController::sortChanged() {
  setSortDescriptorsForVisibleEntries();
  reloadTable();
}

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
  _settings.setValueForKey(kSortDescriptorsKey, settingsValueFromPairs(*order));
  sortChanged();
}

void SongListController::updateSortIndicator(SortDescriptors const& order) {
  QHeaderView* header = _pane->table()->horizontalHeader();
  if (order.empty()) {
    header->setSortIndicator(-1, Qt::AscendingOrder);
    return;
  }
  int const column = songColumnIndex(columnForSortKey(order.front().first));
  header->setSortIndicator(column, order.front().second ? Qt::AscendingOrder
                                                        : Qt::DescendingOrder);
}

// ---- reloading ----

void SongListController::reloadTable() {
  boost::shared_ptr<ISongArray> const& list = _model->content();
  std::uint64_t const count = list ? list->count() : 0;
  if (count > 0) {
    _pane->bigMessage()->hide();
  } else {
    _pane->bigMessage()->show();
    showBigText();
  }
  _model->reload();
  _pane->countLabel()->setText(arrayCountText(count));
}

void SongListController::reloadTableForced() {
  if (_model->content()) _model->content()->refresh();
  reloadTable();
}

void SongListController::showBigText() {
  boost::shared_ptr<ISongArray> const& list = _model->content();
  BigMessageView* message = _pane->bigMessage();
  message->setText(list ? QString::fromStdString(list->placeholderText()) : QString());
  _pane->centerBigMessage();
  message->raise();
}

// ---- columns ----

std::vector<std::string> SongListController::listHiddenColumns() const {
  boost::shared_ptr<ISongArray> const& list = _model->content();
  return list ? list->hiddenColumns() : std::vector<std::string>();
}

void SongListController::setupToggleColumnMenu() {
  SongTableView* table = _pane->table();
  std::vector<bool> hidden;
  for (int i = 0; i < _model->columnCount(); ++i) hidden.push_back(table->isColumnHidden(i));
  std::vector<std::string> const listHidden = listHiddenColumns();
  applyColumnState(_columns.update(hidden, listHidden), listHidden);
}

void SongListController::toggleColumn(std::string const& title) {
  SongTableView* table = _pane->table();
  std::vector<bool> hidden;
  for (int i = 0; i < _model->columnCount(); ++i) hidden.push_back(table->isColumnHidden(i));
  std::vector<std::string> const listHidden = listHiddenColumns();
  applyColumnState(_columns.toggle(hidden, title, listHidden), listHidden);
}

void SongListController::applyColumnState(std::vector<bool> const& hidden,
                                          std::vector<std::string> const& listHidden) {
  SongTableView* table = _pane->table();
  for (std::size_t i = 0; i < hidden.size(); ++i)
    table->setColumnHidden(static_cast<int>(i), hidden[i]);
  std::vector<ColumnMenuItem> const items = ColumnVisibility::menuItems(hidden, listHidden);
  // Every keystroke of a search comes here: an unchanged menu is kept.
  if (_columnMenu && items == _columnMenuItems) return;
  _columnMenuItems = items;
  if (_columnMenu) _columnMenu->deleteLater();
  QMenu* menu = new QMenu;
  for (ColumnMenuItem const& item : items) {
    QAction* action = menu->addAction(QString::fromStdString(item.title));
    action->setCheckable(true);
    action->setChecked(item.checked);
    std::string const title = item.title;
    connect(action, &QAction::triggered, this, [this, title] { toggleColumn(title); });
  }
  _columnMenu = menu;
  table->setColumnMenu(menu);
}

// ---- actions on rows ----

void SongListController::play(SongEntry const& entry) {
  if (_play) {
    _play(entry);
    return;
  }
  if (!_app) return;
  boost::shared_ptr<IPlayer> const player = _app->player();
  if (player) player->playEntry(_app->currentPlaylist(), entry);
}

void SongListController::cycleRating(boost::shared_ptr<ISong> const& song) {
  if (!song || !_app) return;
  boost::shared_ptr<IPlayer> const player = _app->player();
  if (player) player->cycleRating(song);
  _model->reload();
}

void SongListController::copySelectionToClipboard() {
  int const row = _pane->table()->selectedRow();
  if (row < 0) return;
  boost::shared_ptr<ISong> const song = _model->entryAt(row).song();
  if (!song) return;
  QGuiApplication::clipboard()->setText(songCopyText(song->artist(), song->title()));
}

QMenu* SongListController::menuForRows(std::vector<int> const& rows, int column) {
  QMenu* menu = new QMenu;
  std::vector<SongEntry> entries;
  for (int row : rows) {
    SongEntry const entry = _model->entryAt(row);
    if (entry.song()) entries.push_back(entry);
  }
  _contextMenuSongs.clear();
  for (SongEntry const& entry : entries) _contextMenuSongs.emplace_back(entry);
  boost::shared_ptr<ISongArray> const list = _model->content();
  if (entries.empty() || !list) return menu;

  auto addIntent = [this](QMenu* to, boost::shared_ptr<ISongIntent> const& intent) {
    if (!intent) return;
    QAction* action = to->addAction(QString::fromStdString(intent->name()));
    connect(action, &QAction::triggered, this, [this, intent] {
      std::vector<SongEntry> alive;
      for (WeakSongEntry const& weak : _contextMenuSongs) {
        SongEntry const entry = weak.lock();
        if (entry.song()) alive.push_back(entry);
      }
      if (!alive.empty()) intent->applyToEntries(alive);
    });
  };
  for (auto const& group : list->groupedSongIntents(entries)) {
    QMenu* submenu = menu->addMenu(QString::fromStdString(group.first));
    for (auto const& intent : group.second) addIntent(submenu, intent);
  }
  std::string const key = column >= 0 && column < _model->columnCount()
                              ? SongTableModel::keyOf(column)
                              : std::string();
  for (auto const& intent : list->songIntents(entries, key)) addIntent(menu, intent);
  return menu;
}

bool SongListController::dropAllowed() const {
  SortDescriptors const order = storedSortOrder();
  if (order.empty() || order.front().first != "position") return false;
  boost::shared_ptr<IPlaylist> const playlist = _app ? _app->currentPlaylist() : nullptr;
  return playlist && playlist->isRenamable();
}

}  // namespace Tulk

// Ties the song table and the search field (its view, ISongTableView) to
// the core: shows the current
// playlist's song list (restoring the search text and category kept in the
// playlist's filter), turns typing into the playlist's filter, hands the
// stored sort order to the shown list, keeps the count label and the empty
// list's message up to date, and carries out what the table asks for
// (playing, the "Search for ..." menu, rating clicks, copying, the context
// and column menus, sorting by a header click, drops). The selection
// follows the selected songs when their rows move: a sort, a search or a
// change of the shown list selects them again where they now are and keeps
// the row in view (see followed_selection.h).
//
// The sort order lives in the settings file under "sortDescriptors", the
// columns the user hid under "HiddenColumns" (see sort_descriptors.h and
// column_visibility.h).
//
// GUI thread only; the core's values reach it through the default executor.
#ifndef TULK_GUI_TABLE_SONG_LIST_CONTROLLER_H_
#define TULK_GUI_TABLE_SONG_LIST_CONTROLLER_H_

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>

#include <boost/shared_ptr.hpp>

#include "gui/table/column_visibility.h"
#include "gui/table/followed_selection.h"
#include "gui/table/i_song_table_view.h"
#include "core/base/signal_token.h"
#include "core/model/song_array.h"
#include "core/model/song_entry.h"

namespace Tulk {

class IApp;
class IPlaylist;
class SettingsObserver;
class SongTableModel;

// What Copy puts on the clipboard for one song: "artist - title" with both,
// else the one that is there.
QString songCopyText(std::string const& artist, std::string const& title);

class SongListController : public QObject {
  Q_OBJECT

 public:
  typedef std::function<void(SongEntry const&)> PlayHandler;

  // The settings outlive the controller.
  SongListController(boost::shared_ptr<IApp> const& app, SettingsObserver& settings,
                     QObject* parent = nullptr);
  ~SongListController() override;

  // Shows through view and has it forward the user's actions here
  // (ISongTableView::setController). Precondition: called once, before
  // anything else; the view outlives the controller.
  void setView(ISongTableView* view);

  // Follows the application's current playlist and the player's played
  // entry from now on. On a first run the table starts sorted by "position".
  void start();

  SongTableModel* model() const { return _model; }

  // Shows the current playlist's list filtered by the search field.
  void search();
  // The user chose a search category (menu position).
  void chooseSearchCategory(int index);
  std::optional<std::string> searchCategory() const { return _searchCategory; }
  // Shows a newly current playlist with the filter it already has.
  void showPlaylist(boost::shared_ptr<IPlaylist> const& playlist);
  void filterChanged(QString const& text, std::optional<std::string> const& key);
  void setContent(boost::shared_ptr<ISongArray> const& list);

  SortDescriptors storedSortOrder() const;
  void setSortDescriptorsForVisibleEntries();
  void sortChanged();
  // A click on the header of column (a model column).
  void headerClicked(int column);
  // Sorts as a click on key's header with that direction does.
  void sortByKey(std::string const& key, bool ascending);

  void reloadTable();
  // The shown list refreshes first.
  void reloadTableForced();

  void setupToggleColumnMenu();
  void toggleColumn(std::string const& title);

  // One line per selected song, in table order.
  void copySelectionToClipboard();
  std::vector<SongMenuItem> menuForRows(std::vector<int> const& rows, int column);
  bool dropAllowed() const;

  // What the view forwards: a double click on entry, Return, a "Search
  // for ..." choice, and a change of the selected rows.
  void play(SongEntry const& entry);
  // Return plays the first chosen row or, with none chosen, the row the
  // keyboard is on (its focus frame shows where).
  void playChosenRow();
  void searchByAttribute(SongEntry const& entry, std::string const& key);
  void selectionChanged();

  // What a double click or Return does with an entry; by default the
  // player plays it in the current playlist.
  void setPlayHandler(PlayHandler const& handler) { _play = handler; }

 signals:
  // A search ran (typing, a category, a newly shown playlist): a play
  // waiting for the list is to be dropped.
  void searched();

 private:
  void listChanged();
  void cycleRating(boost::shared_ptr<ISong> const& song);
  void showBigText();
  void updateSortIndicator(SortDescriptors const& order);
  // Around anything that moves rows: what is selected is found again
  // afterwards. reordered: a sort or a search (see followSelection).
  void rowsWillMove();
  void rowsMoved(bool reordered);
  void keepSelection();
  void applyColumnState(std::vector<bool> const& hidden,
                        std::vector<std::string> const& listHidden);
  std::vector<std::string> listHiddenColumns() const;

  boost::shared_ptr<IApp> _app;
  SettingsObserver& _settings;
  ISongTableView* _view = nullptr;
  SongTableModel* _model;
  ColumnVisibility _columns;
  bool _columnMenuSet = false;
  std::vector<ColumnMenuItem> _columnMenuItems;
  KeptSelection _kept;
  // The list the kept selection is of.
  boost::shared_ptr<ISongArray> _keptList;
  std::optional<ViewAnchor> _anchor;
  // Nesting of rowsWillMove; the selection is not kept meanwhile.
  int _rowsMoving = 0;
  std::optional<std::string> _searchCategory;
  bool _categoryMenuUsed = false;
  bool _ignoreSearch = false;
  PlayHandler _play;
  std::vector<WeakSongEntry> _contextMenuSongs;
  boost::shared_ptr<Base::SignalConnectionTokenBase> _playlistConnection;
  boost::shared_ptr<Base::SignalConnectionTokenBase> _playedConnection;
  boost::shared_ptr<Base::SignalConnectionTokenBase> _ratingConnection;
};

}  // namespace Tulk

#endif  // TULK_GUI_TABLE_SONG_LIST_CONTROLLER_H_

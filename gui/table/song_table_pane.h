// The song table with what belongs to it on screen: the table view, the
// message over an empty list (a child of the table, as wide as it, kept
// centred when the table is resized) and the song count under it; with
// the top bar's search field it is the song list controller's view. It
// shows what the controller tells it and forwards the user's actions.
//
// GUI thread only.
#ifndef TULK_GUI_TABLE_SONG_TABLE_PANE_H_
#define TULK_GUI_TABLE_SONG_TABLE_PANE_H_

#include <QPointer>
#include <QWidget>

#include "gui/table/i_song_table_view.h"

class QLabel;
class QMenu;

namespace Tulk {

class BigMessageView;
class SearchField;
class SongTableView;

class SongTablePane : public QWidget, public ISongTableView {
  Q_OBJECT

 public:
  explicit SongTablePane(QWidget* parent = nullptr);
  ~SongTablePane() override;

  SongTableView* table() const { return _table; }
  BigMessageView* bigMessage() const { return _bigMessage; }
  QLabel* countLabel() const { return _countLabel; }
  // The search field that filters the table (it lives in the top bar);
  // set before the controller.
  void setSearchField(SearchField* field);

  // Gives the message the table's width, keeping its height and top.
  void centerBigMessage();

  void setController(SongListController* controller) override;
  void setModel(SongTableModel* model) override;
  void setRatingTheme(boost::shared_ptr<Gui::ITheme> const& theme) override;
  std::vector<int> selectedRows() const override;
  int currentRow() const override;
  void setSelection(std::vector<int> const& rows, int current) override;
  void clearSelection() override;
  void scrollToTop() override;
  std::optional<int> rowOffsetInView(int row) const override;
  void scrollRowTo(int row, int offset) override;
  void scrollRowIntoView(int row) override;
  std::vector<bool> hiddenColumns() const override;
  void setHiddenColumns(std::vector<bool> const& hidden) override;
  void setColumnMenu(std::vector<SongMenuItem> const& items) override;
  void setSortIndicator(int column, bool ascending) override;
  void setSongCount(QString const& text) override;
  void showEmptyListMessage(QString const& text) override;
  void hideEmptyListMessage() override;
  QString searchText() const override;
  void setSearchText(QString const& text) override;
  void checkSearchCategory(int index) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  SongTableView* _table;
  BigMessageView* _bigMessage;
  QLabel* _countLabel;
  QPointer<SearchField> _searchField;
  QPointer<QMenu> _columnMenu;
};

}  // namespace Tulk

#endif  // TULK_GUI_TABLE_SONG_TABLE_PANE_H_

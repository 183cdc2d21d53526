/*
 * Builds the song table, the message laid over it and the count label, and links them to a
 * controller. User actions go out as table signals, which setController connects to the
 * controller. Rows, texts, menus and scroll positions come back through the small methods, which
 * mostly pass them on to the table. The search field is held weakly and is wired inside
 * setController, so a field given later would get no connections.
 */
#include "gui/table/song_table_pane.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelection>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QVBoxLayout>

#include "gui/table/big_message_view.h"
#include "gui/table/search_field.h"
#include "gui/table/song_item_delegate.h"
#include "gui/table/song_list_controller.h"
#include "gui/table/song_table_model.h"
#include "gui/table/song_table_view.h"

namespace Tulk {

// _table must be declared before _bigMessage, whose parent it is.
SongTablePane::SongTablePane(QWidget* parent)
    : QWidget(parent),
      _table(new SongTableView(this)),
      _bigMessage(new BigMessageView(_table)),
      _countLabel(new QLabel(this)) {
  QVBoxLayout* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(_table, 1);
  _countLabel->setAlignment(Qt::AlignCenter);
  QFont small = _countLabel->font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  _countLabel->setFont(small);
  layout->addWidget(_countLabel);
  // The message sits a third of the way down the table.
  _bigMessage->move(0, 80);
  _bigMessage->hide();
  // No layout manages the message, so its width follows the table only through this filter.
  _table->installEventFilter(this);
  centerBigMessage();
}

SongTablePane::~SongTablePane() {
  // The column menu is made without a parent, so it is deleted here.
  if (_columnMenu) delete _columnMenu;
}

void SongTablePane::centerBigMessage() {
  _bigMessage->setGeometry(0, _bigMessage->y(), _table->width(), _bigMessage->height());
}

bool SongTablePane::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _table && event->type() == QEvent::Resize) centerBigMessage();
  // The event is only watched: the base class returns false and the table still handles its
  // resize.
  return QWidget::eventFilter(watched, event);
}

void SongTablePane::setSearchField(SearchField* field) { _searchField = field; }

// Qt keeps duplicate connections, so a second call with the same controller would run each action
// twice.
void SongTablePane::setController(SongListController* controller) {
  QPointer<SongListController> const target(controller);
  connect(_table, &SongTableView::playRequested, controller, &SongListController::play);
  connect(_table, &SongTableView::returnPressed, controller, &SongListController::playChosenRow);
  connect(_table, &SongTableView::linkSearchRequested, controller,
          [target](SongEntry const& entry, QString const& key) {
            if (target) target->searchByAttribute(entry, key.toStdString());
          });
  connect(_table, &SongTableView::copyRequested, controller,
          &SongListController::copySelectionToClipboard);
  connect(_table, &SongTableView::headerClicked, controller, &SongListController::headerClicked);
  connect(_table, &SongTableView::columnsMoved, controller,
          &SongListController::setupToggleColumnMenu);
  connect(_table, &SongTableView::selectedRowsChanged, controller,
          &SongListController::selectionChanged);
  // This is a stored function, not a connection that Qt drops with the controller, so the weak
  // pointer is what makes a late call return an empty menu.
  _table->setMenuProvider([target](std::vector<int> const& rows, int column) {
    return target ? target->menuForRows(rows, column) : std::vector<SongMenuItem>();
  });
  if (_searchField) {
    // Only the user's typing searches: restoring a playlist's text does not.
    connect(_searchField, &QLineEdit::textEdited, controller, [target] {
      if (target) target->search();
    });
    connect(_searchField, &SearchField::categoryChosen, controller,
            &SongListController::chooseSearchCategory);
  }
}

void SongTablePane::setModel(SongTableModel* model) { _table->setSongModel(model); }

void SongTablePane::setRatingTheme(boost::shared_ptr<Gui::ITheme> const& theme) {
  _table->setCoreTheme(theme);
}

std::vector<int> SongTablePane::selectedRows() const { return _table->selectedRowsInOrder(); }

int SongTablePane::currentRow() const {
  QModelIndex const current = _table->currentIndex();
  return current.isValid() ? current.row() : -1;
}

// One call can reach the controller's selectionChanged twice, since the table moves the current
// cell and then replaces the selection. Ascending rows 3, 4, 5, 9 go in as two ranges.
void SongTablePane::setSelection(std::vector<int> const& rows, int current) {
  _table->selectRowsInOrder(rows, current);
}

void SongTablePane::clearSelection() { _table->clearSelection(); }

void SongTablePane::scrollToTop() { _table->scrollToTop(); }

// The offset is negative for a row cut off at the top: with rows 20 high, a top of -5 returns -5,
// while -20 is out of view and returns nothing.
std::optional<int> SongTablePane::rowOffsetInView(int row) const {
  if (row < 0 || !_table->model() || row >= _table->model()->rowCount()) return std::nullopt;
  int const top = _table->rowViewportPosition(row);
  int const height = _table->rowHeight(row);
  if (top + height <= 0 || top >= _table->viewport()->height()) return std::nullopt;
  return top;
}

// Takes an offset from rowOffsetInView to put a row back in place. When scrolling by pixel, a row
// at 2000 with offset 40 sets the bar to 1960, clamped to its range.
void SongTablePane::scrollRowTo(int row, int offset) {
  if (row < 0) return;
  _table->scrollRowTo(row, offset);
}

void SongTablePane::scrollRowIntoView(int row) {
  if (row < 0 || !_table->model()) return;
  _table->scrollTo(_table->model()->index(row, 0), QAbstractItemView::PositionAtCenter);
}

// Indexed by logical column, so dragging columns about does not change the order.
std::vector<bool> SongTablePane::hiddenColumns() const {
  std::vector<bool> hidden;
  int const columns = _table->model() ? _table->model()->columnCount() : 0;
  for (int i = 0; i < columns; ++i) hidden.push_back(_table->isColumnHidden(i));
  return hidden;
}

// Qt ignores columns the header does not have, so the model must be set first.
void SongTablePane::setHiddenColumns(std::vector<bool> const& hidden) {
  for (std::size_t i = 0; i < hidden.size(); ++i)
    _table->setColumnHidden(static_cast<int>(i), hidden[i]);
}

void SongTablePane::setColumnMenu(std::vector<SongMenuItem> const& items) {
  // Deleted later, so that an action of the old menu can itself cause the rebuild.
  if (_columnMenu) _columnMenu->deleteLater();
  _columnMenu = SongTableView::menuFromItems(items, nullptr);
  _table->setColumnMenu(_columnMenu);
}

void SongTablePane::setSortIndicator(int column, bool ascending) {
  _table->horizontalHeader()->setSortIndicator(column,
                                               ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void SongTablePane::setSongCount(QString const& text) { _countLabel->setText(text); }

void SongTablePane::showEmptyListMessage(QString const& text) {
  _bigMessage->show();
  _bigMessage->setText(text);
  // Centring after setText restores the table's width, whatever the new text did to it.
  centerBigMessage();
  _bigMessage->raise();
}

void SongTablePane::hideEmptyListMessage() { _bigMessage->hide(); }

// A missing or destroyed field reads as empty text, and the two setters below then do nothing.
QString SongTablePane::searchText() const {
  return _searchField ? _searchField->text() : QString();
}

void SongTablePane::setSearchText(QString const& text) {
  if (_searchField) _searchField->setText(text);
}

void SongTablePane::checkSearchCategory(int index) {
  if (_searchField) _searchField->checkCategory(index);
}

}  // namespace Tulk

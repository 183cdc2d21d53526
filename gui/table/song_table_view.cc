#include "gui/table/song_table_view.h"

#include <algorithm>

#include <QContextMenuEvent>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>

#include "gui/look/theme_manager.h"
#include "gui/look/kept_groove_style.h"
#include "gui/look/painters.h"
#include "gui/look/theme_change.h"
#include "gui/look/themed_header_view.h"
#include "gui/look/themed_palettes.h"
#include "gui/table/song_columns.h"
#include "gui/table/song_item_delegate.h"
#include "gui/table/song_table_model.h"
#include "core/app/i_theme.h"

namespace Tulk {

void SongTableView::setCoreTheme(boost::shared_ptr<Gui::ITheme> const& theme) {
  _delegate->setTheme(theme);
  if (ThemedHeaderView* const header = qobject_cast<ThemedHeaderView*>(horizontalHeader())) {
    header->setCoreTheme(theme);
  }
  if (!theme) return;
  bool known = false;
  QFont const list = Gui::toQFont(theme->listTextStyle(false).font(), &known);
  if (known) setFont(list);
}

SongTableView::SongTableView(QWidget* parent)
    : QTableView(parent), _delegate(new SongItemDelegate(this)) {
  setItemDelegate(_delegate);
  setHorizontalHeader(new ThemedHeaderView(this));
  // Scrolling repaints the bar at every step.
  KeptGrooveStyle::install(verticalScrollBar());
  applyThemeNowAndOnChange(this, [this] {
    setPalette(songTablePalette(ThemeManager::sharedManager(), palette()));
  });
  // Rows of one fixed height: nothing is measured per row, whatever the
  // number of songs.
  verticalHeader()->setVisible(false);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(kRowHeight);
  verticalHeader()->setMinimumSectionSize(kRowHeight);
  QHeaderView* header = horizontalHeader();
  header->setSectionResizeMode(QHeaderView::Interactive);
  header->setSectionsMovable(true);
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(true);
  header->setHighlightSections(false);
  header->setStretchLastSection(false);
  header->setContextMenuPolicy(Qt::CustomContextMenu);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setAlternatingRowColors(true);
  setShowGrid(false);
  setWordWrap(false);
  setTextElideMode(Qt::ElideRight);
  setMouseTracking(true);
  viewport()->setMouseTracking(true);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  setDragDropOverwriteMode(false);
  setDefaultDropAction(Qt::MoveAction);

  connect(this, &QAbstractItemView::clicked, this, [this](QModelIndex const& index) {
    if (_swallowClick) {
      _swallowClick = false;
      return;
    }
    singleClick(index, QCursor::pos());
  });
  connect(this, &QAbstractItemView::doubleClicked, this, [this](QModelIndex const& index) {
    _swallowClick = true;
    doubleClick(index);
  });
  connect(header, &QHeaderView::sectionClicked, this, &SongTableView::headerClicked);
  connect(header, &QHeaderView::sectionMoved, this, [this] { emit columnsMoved(); });
  connect(header, &QWidget::customContextMenuRequested, this, [this](QPoint const& point) {
    if (_columnMenu) _columnMenu->popup(horizontalHeader()->mapToGlobal(point));
  });
}

void SongTableView::setSongModel(SongTableModel* model) {
  _model = model;
  setModel(model);
  std::vector<SongColumn> const& columns = songColumns();
  for (std::size_t i = 0; i < columns.size(); ++i)
    horizontalHeader()->resizeSection(static_cast<int>(i), columns[i].width);
}

void SongTableView::setHoverFromPoint(QPoint const& point) {
  int row = -1, column = -1;
  if (viewport()->rect().contains(point)) {
    row = rowAt(point.y());
    column = columnAt(point.x());
  }
  if (row == _hoverRow && column == _hoverColumn) return;
  int const oldRow = _hoverRow, oldColumn = _hoverColumn;
  _hoverRow = row;
  _hoverColumn = column;
  _delegate->setHover(row, column);
  updateCell(oldRow, oldColumn);
  updateCell(row, column);
}

void SongTableView::updateCell(int row, int column) {
  if (row < 0 || column < 0 || !_model) return;
  viewport()->update(visualRect(_model->index(row, column)));
}

int SongTableView::selectedRow() const {
  if (!selectionModel()) return -1;
  QModelIndex const current = currentIndex();
  if (current.isValid() && selectionModel()->isRowSelected(current.row(), QModelIndex()))
    return current.row();
  int last = -1;
  for (QModelIndex const& index : selectionModel()->selectedRows())
    last = std::max(last, index.row());
  return last;
}

void SongTableView::singleClick(QModelIndex const& index, QPoint const& globalPosition) {
  ++_clicks;
  int const row = index.isValid() ? index.row() : -1;
  if (row < 0 || row != _hoverRow || !_model) return;
  std::string const key = SongTableModel::keyOf(_hoverColumn);
  if (!isLinkKey(key)) return;
  int const clicks = _clicks, column = _hoverColumn;
  WeakSongEntry const entry(_model->entryAt(row));
  QTimer::singleShot(kLinkMenuDelayMs, this, [=] {
    openLinkMenu(clicks, column, row, entry, key, globalPosition);
  });
}

void SongTableView::openLinkMenu(int clicks, int column, int row, WeakSongEntry const& entry,
                                 std::string const& key, QPoint const& globalPosition) {
  // A second click, or the pointer leaving the cell, cancels the menu.
  if (clicks != _clicks || column != _hoverColumn || row != _hoverRow) return;
  SongEntry const strong = entry.lock();
  if (!strong.song()) return;
  _pendingLinkEntry = entry;
  _pendingLinkKey = key;
  QMenu* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QString const value = QString::fromStdString(strong.song()->stringForKey(key));
  menu->addAction(QStringLiteral("Search for %1").arg(value), this, [this] {
    SongEntry const pending = _pendingLinkEntry.lock();
    if (pending.song())
      emit linkSearchRequested(pending, QString::fromStdString(_pendingLinkKey));
  });
  _linkMenu = menu;
  menu->popup(globalPosition);
}

void SongTableView::doubleClick(QModelIndex const& index) {
  ++_clicks;
  if (!index.isValid() || !_model) return;
  SongEntry const entry = _model->entryAt(index.row());
  if (entry.song()) emit playRequested(entry);
}

void SongTableView::mousePressEvent(QMouseEvent* event) {
  _swallowClick = false;
  QTableView::mousePressEvent(event);
}

void SongTableView::mouseMoveEvent(QMouseEvent* event) {
  setHoverFromPoint(event->position().toPoint());
  QTableView::mouseMoveEvent(event);
}

void SongTableView::clearHoverRow() {
  // Only the row is cleared; the column is kept, and the link test needs
  // both to match anyway.
  int const oldRow = _hoverRow;
  _hoverRow = -1;
  _delegate->setHover(-1, _hoverColumn);
  updateCell(oldRow, _hoverColumn);
}

void SongTableView::leaveEvent(QEvent* event) {
  clearHoverRow();
  QTableView::leaveEvent(event);
}

bool SongTableView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::Leave) clearHoverRow();
  return QTableView::viewportEvent(event);
}

void SongTableView::keyPressEvent(QKeyEvent* event) {
  int const key = event->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    int const row = selectedRow();
    if (row < 0 || !_model) return;
    if (event->modifiers() & Qt::AltModifier) {
      // Edits the second column on screen instead of playing.
      QModelIndex const target = _model->index(row, horizontalHeader()->logicalIndex(1));
      setCurrentIndex(target);
      edit(target);
      return;
    }
    SongEntry const entry = _model->entryAt(row);
    if (entry.song()) emit playRequested(entry);
    return;
  }
  if (key == Qt::Key_Delete || key == Qt::Key_Backspace) return;
  if (event->matches(QKeySequence::Copy)) {
    emit copyRequested();
    return;
  }
  QTableView::keyPressEvent(event);
}

void SongTableView::contextMenuEvent(QContextMenuEvent* event) {
  if (!_menuProvider || !selectionModel()) return;
  std::vector<int> rows;
  for (QModelIndex const& index : selectionModel()->selectedRows()) rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  if (rows.size() < 2) {
    int const under = rowAt(event->pos().y());
    if (under >= 0) {
      rows.assign(1, under);
    } else if (rows.empty()) {
      return;
    }
  }
  QMenu* menu = _menuProvider(rows, columnAt(event->pos().x()));
  if (!menu) return;
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

void SongTableView::scrollContentsBy(int dx, int dy) {
  QTableView::scrollContentsBy(dx, dy);
  // The cell under the pointer changed with the scroll.
  setHoverFromPoint(viewport()->mapFromGlobal(QCursor::pos()));
}

}  // namespace Tulk

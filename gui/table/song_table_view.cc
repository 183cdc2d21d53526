#include "gui/table/song_table_view.h"

#include <algorithm>
#include <cstdlib>

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDrag>
#include <QDropEvent>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include "gui/look/theme_manager.h"
#include "gui/look/kept_groove_style.h"
#include "gui/look/pixel_step_scroll_bar.h"
#include "gui/look/painters.h"
#include "gui/look/theme_change.h"
#include "gui/look/themed_header_view.h"
#include "gui/look/themed_palettes.h"
#include "gui/table/rows_laid_out_ahead.h"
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
  widenSectionsToTheirTitles();
}

void SongTableView::widenSectionsToTheirTitles() {
  ThemedHeaderView* const header = qobject_cast<ThemedHeaderView*>(horizontalHeader());
  if (!header || !model()) return;
  for (int section = 0; section < header->count(); ++section) {
    // A hidden section keeps the width it comes back with.
    if (header->isSectionHidden(section)) continue;
    int const needed = header->widthShowingTitle(section);
    if (header->sectionSize(section) < needed) header->resizeSection(section, needed);
  }
}

SongTableView::SongTableView(QWidget* parent)
    : QTableView(parent), _delegate(new SongItemDelegate(this)) {
  _ahead = new RowsLaidOutAhead(
      [this] {
        RowsLaidOutAhead::Screen screen;
        if (!model() || !isVisible()) return screen;
        screen.count = model()->rowCount();
        screen.first = rowAt(0);
        screen.last = rowAt(viewport()->height() - 1);
        if (screen.last < 0) screen.last = screen.count - 1;
        return screen;
      },
      [this](int row) { prepareRow(row); }, this);
  setItemDelegate(_delegate);
  setHorizontalHeader(new ThemedHeaderView(this));
  // Over a long list a page moves the knob by less than a pixel: the bar
  // paints again only when its picture changes. The item view's own
  // handling of its bar is connected again (Qt drops it with the old bar).
  PixelStepScrollBar* const bar = new PixelStepScrollBar(Qt::Vertical);
  setVerticalScrollBar(bar);
  connect(bar, &QScrollBar::actionTriggered, this, &SongTableView::verticalScrollbarAction);
  connect(bar, &QScrollBar::valueChanged, this, &SongTableView::verticalBarMoved);
  // Scrolling repaints the bar whenever the knob moves.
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
  // Tab leaves the table for the window's next area; the arrows move
  // within it.
  setTabKeyNavigation(false);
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
    if (_pressOnSelectedRow) editAfterClick(index);
  });
  connect(this, &QAbstractItemView::doubleClicked, this, [this](QModelIndex const& index) {
    _swallowClick = true;
    doubleClick(index);
  });
  connect(header, &QHeaderView::sectionClicked, this, &SongTableView::headerClicked);
  connect(header, &QHeaderView::sectionMoved, this, [this] {
    layOutAhead();
    emit columnsMoved();
  });
  // Hiding or showing a column resizes it too.
  connect(header, &QHeaderView::sectionResized, this, [this] { layOutAhead(); });
  connect(header, &QWidget::customContextMenuRequested, this, [this](QPoint const& point) {
    if (_columnMenu) _columnMenu->popup(horizontalHeader()->mapToGlobal(point));
  });
}

void SongTableView::setSongModel(SongTableModel* model) {
  _model = model;
  setModel(model);
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &SongTableView::selectedRowsChanged);
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          &SongTableView::selectedRowsChanged);
  // Rows laid out ahead from values that changed since, or rows that moved
  // there, are laid out again (from the values as they are then).
  auto const rowsChanged = [this] { layOutAhead(); };
  connect(model, &QAbstractItemModel::dataChanged, this, rowsChanged);
  connect(model, &QAbstractItemModel::layoutChanged, this, rowsChanged);
  connect(model, &QAbstractItemModel::rowsInserted, this, rowsChanged);
  connect(model, &QAbstractItemModel::rowsRemoved, this, rowsChanged);
  connect(model, &QAbstractItemModel::rowsMoved, this, rowsChanged);
  // Each column starts at its listed width, or wider where its title would
  // not show whole beside the sort arrow in the header's font.
  std::vector<SongColumn> const& columns = songColumns();
  for (std::size_t i = 0; i < columns.size(); ++i)
    horizontalHeader()->resizeSection(static_cast<int>(i), columns[i].width);
  widenSectionsToTheirTitles();
}

void SongTableView::reset() {
  QTableView::reset();
  layOutAhead();
  // Another list starts at its first column, whatever the last one was
  // scrolled to.
  horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
}

void SongTableView::keyboardSearch(QString const& search) {
  QModelIndex const current = currentIndex();
  int const kind = current.isValid() ? current.data(SongTableModel::CellKindRole).toInt()
                                     : int(SongColumn::kPlaying);
  int const title = songColumnIndex("title");
  if (_model && selectionModel() && title >= 0 && kind != SongColumn::kText &&
      kind != SongColumn::kLink) {
    int const row = current.isValid() ? current.row() : 0;
    selectionModel()->setCurrentIndex(_model->index(row, title), QItemSelectionModel::NoUpdate);
  }
  QTableView::keyboardSearch(search);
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

int SongTableView::firstSelectedRow() const {
  std::vector<int> const rows = selectedRowsInOrder();
  return rows.empty() ? -1 : rows.front();
}

std::vector<int> SongTableView::selectedRowsInOrder() const {
  std::vector<int> rows;
  if (!selectionModel()) return rows;
  for (QModelIndex const& index : selectionModel()->selectedRows()) rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

void SongTableView::selectRowsInOrder(std::vector<int> const& rows, int current) {
  if (!_model || !selectionModel()) return;
  // Runs of neighbouring rows go in as one range each.
  QItemSelection selection;
  int const last = _model->columnCount() - 1;
  for (std::size_t i = 0; i < rows.size();) {
    std::size_t j = i;
    while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
    selection.select(_model->index(rows[i], 0), _model->index(rows[j], last));
    i = j + 1;
  }
  int const column = currentIndex().isValid() ? currentIndex().column() : 0;
  selectionModel()->setCurrentIndex(current >= 0 ? _model->index(current, column) : QModelIndex(),
                                    QItemSelectionModel::NoUpdate);
  selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void SongTableView::scrollRowTo(int row, int offset) {
  QScrollBar* bar = verticalScrollBar();
  int value = 0;
  if (verticalScrollMode() == ScrollPerPixel) {
    value = verticalHeader()->sectionPosition(row) - offset;
  } else {
    // One step a row.
    int const height = std::max(1, rowHeight(row));
    value = row - (offset + height / 2) / height;
  }
  bar->setValue(std::clamp(value, bar->minimum(), bar->maximum()));
}

QMenu* SongTableView::menuFromItems(std::vector<SongMenuItem> const& items, QWidget* parent) {
  QMenu* menu = new QMenu(parent);
  for (SongMenuItem const& item : items) {
    QString const title = QString::fromStdString(item.title);
    if (!item.submenu.empty()) {
      QMenu* submenu = menuFromItems(item.submenu, menu);
      submenu->setTitle(title);
      menu->addMenu(submenu);
      continue;
    }
    QAction* action = menu->addAction(title);
    action->setCheckable(item.checkable);
    action->setChecked(item.checked);
    std::function<void()> const run = item.action;
    if (run) connect(action, &QAction::triggered, menu, [run] { run(); });
  }
  return menu;
}

QPixmap SongTableView::dragPicture(QString const& title, int count, QFont const& font,
                                   QPalette const& palette, qreal pixelRatio) {
  QFontMetrics const metrics(font);
  QString const badge = count > 1 ? QString::number(count) : QString();
  int const badgeWidth = badge.isEmpty() ? 0 : metrics.horizontalAdvance(badge) + 12;
  int const textWidth = std::min(metrics.horizontalAdvance(title) + 12,
                                 kDragPictureWidth - badgeWidth - 4);
  QSize const size(std::max(badgeWidth, textWidth + badgeWidth + (badgeWidth ? 4 : 0)), kRowHeight);
  QPixmap picture(size * pixelRatio);
  picture.setDevicePixelRatio(pixelRatio);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setFont(font);
  QRect const text(0, 0, textWidth, kRowHeight);
  QColor base = palette.color(QPalette::Highlight);
  base.setAlphaF(0.85f);
  painter.setPen(Qt::NoPen);
  painter.setBrush(base);
  painter.drawRoundedRect(QRectF(text).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
  painter.setPen(palette.color(QPalette::HighlightedText));
  painter.drawText(text.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   metrics.elidedText(title, Qt::ElideRight, textWidth - 12));
  if (!badge.isEmpty()) {
    // The number of songs dragged, in a red badge after the title.
    QRect const round(size.width() - badgeWidth, 1, badgeWidth, kRowHeight - 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(220, 50, 40));
    painter.drawRoundedRect(round, round.height() / 2.0, round.height() / 2.0);
    painter.setPen(Qt::white);
    painter.drawText(round, Qt::AlignCenter, badge);
  }
  painter.end();
  return picture;
}

void SongTableView::startDrag(Qt::DropActions supportedActions) {
  if (!_model || !selectionModel()) return;
  std::vector<int> const rows = selectedRowsInOrder();
  if (rows.empty()) return;
  QModelIndexList indexes;
  for (int row : rows) indexes << _model->index(row, 0);
  QMimeData* data = _model->mimeData(indexes);
  if (!data) return;
  // Not a picture of the rows, which would hide the playlist under the
  // pointer: the first song's title and how many songs go.
  QString const title =
      _model->data(_model->index(rows.front(), songColumnIndex("title"))).toString();
  QDrag* drag = new QDrag(this);
  drag->setMimeData(data);
  drag->setPixmap(dragPicture(title, static_cast<int>(rows.size()), font(), palette(),
                              devicePixelRatioF()));
  drag->setHotSpot(QPoint(-12, -4));
  drag->exec(supportedActions, defaultDropAction());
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
  // A second click, or the pointer leaving the cell, cancels the menu; so
  // does an edit the click started.
  if (clicks != _clicks || column != _hoverColumn || row != _hoverRow) return;
  if (state() == EditingState) return;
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

void SongTableView::editAfterClick(QModelIndex const& index) {
  if (!index.isValid() || !(index.flags() & Qt::ItemIsEditable)) return;
  int const clicks = _clicks;
  QPersistentModelIndex const cell(index);
  QTimer::singleShot(QApplication::doubleClickInterval(), this, [this, clicks, cell] {
    // A double click (which plays), another press, a key or a drag cancels
    // it.
    if (clicks != _clicks || !cell.isValid() || state() != NoState) return;
    if (selectedRowsInOrder() != std::vector<int>{cell.row()}) return;
    setCurrentIndex(cell);
    edit(cell);
  });
}

void SongTableView::mousePressEvent(QMouseEvent* event) {
  _swallowClick = false;
  ++_clicks;
  // As in the platform's tables, a click in the row already chosen alone
  // edits the cell; a click that chooses the row does not.
  QModelIndex const index = indexAt(event->position().toPoint());
  _pressOnSelectedRow = event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier &&
                        index.isValid() &&
                        selectedRowsInOrder() == std::vector<int>{index.row()};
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
  notePointer(event);
  if (event->type() == QEvent::Leave) clearHoverRow();
  return QTableView::viewportEvent(event);
}

void SongTableView::notePointer(QEvent const* event) {
  switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      _pointer = static_cast<QMouseEvent const*>(event)->globalPosition().toPoint();
      break;
    case QEvent::Enter:
      _pointer = static_cast<QEnterEvent const*>(event)->globalPosition().toPoint();
      break;
    case QEvent::Wheel:
      _pointer = static_cast<QWheelEvent const*>(event)->globalPosition().toPoint();
      break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      _pointer = viewport()->mapToGlobal(
          static_cast<QDropEvent const*>(event)->position().toPoint());
      break;
    case QEvent::Leave:
    case QEvent::DragLeave:
      _pointer.reset();
      break;
    default:
      break;
  }
}

void SongTableView::verticalBarMoved(int value) {
  // Rows a model brings on demand come when the bar reaches its end. The
  // item view's hover, which the base class would also move here, is not
  // drawn by this table: its own hover cell moves in scrollContentsBy.
  if (value == verticalScrollBar()->maximum() && model() && model()->canFetchMore(rootIndex()))
    model()->fetchMore(rootIndex());
}

void SongTableView::keyPressEvent(QKeyEvent* event) {
  // A key cancels the edit or the link menu a click left pending.
  ++_clicks;
  int const key = event->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    // The Return that ends an edit comes on here from the editor, which
    // lets it pass: it only ends the edit.
    if (state() == EditingState) {
      event->accept();
      return;
    }
    if (event->modifiers() & Qt::AltModifier) {
      // Edits the second column on screen of the chosen row instead of
      // playing.
      int const row = firstSelectedRow();
      if (row < 0 || !_model) return;
      QModelIndex const target = _model->index(row, horizontalHeader()->logicalIndex(1));
      setCurrentIndex(target);
      edit(target);
      return;
    }
    emit returnPressed();
    return;
  }
  if (key == Qt::Key_Delete || key == Qt::Key_Backspace) return;
  if (event->matches(QKeySequence::Copy)) {
    emit copyRequested();
    return;
  }
  QTableView::keyPressEvent(event);
}

QModelIndex SongTableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  if (!model() || model()->rowCount() == 0) return QTableView::moveCursor(action, modifiers);
  QModelIndex const current = currentIndex();
  int column = current.column();
  if (!current.isValid() || isColumnHidden(column)) {
    // The first column on screen.
    column = -1;
    for (int visual = 0; visual < horizontalHeader()->count() && column < 0; ++visual) {
      int const logical = horizontalHeader()->logicalIndex(visual);
      if (!isColumnHidden(logical)) column = logical;
    }
    if (column < 0) return QTableView::moveCursor(action, modifiers);
    // Qt pages from a cell in a hidden column without scrolling or choosing:
    // the keys go on from the same song's cell on screen.
    if (current.isValid() && action != MoveHome && action != MoveEnd)
      selectionModel()->setCurrentIndex(model()->index(current.row(), column),
                                        QItemSelectionModel::NoUpdate);
  }
  if (action != MoveHome && action != MoveEnd) return QTableView::moveCursor(action, modifiers);
  return model()->index(action == MoveHome ? 0 : model()->rowCount() - 1, column);
}

void SongTableView::contextMenuEvent(QContextMenuEvent* event) {
  if (!_menuProvider || !selectionModel()) return;
  std::vector<int> rows = selectedRowsInOrder();
  if (rows.size() < 2) {
    int const under = rowAt(event->pos().y());
    if (under >= 0) {
      rows.assign(1, under);
    } else if (rows.empty()) {
      return;
    }
  }
  std::vector<SongMenuItem> const items = _menuProvider(rows, columnAt(event->pos().x()));
  if (items.empty()) return;
  QMenu* menu = menuFromItems(items, this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

bool SongTableView::layingOutAhead() const {
  return _ahead->pending();
}

bool SongTableView::isLaidOut(QModelIndex const& index) const {
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect = visualRect(index);
  return _delegate->isPrepared(option, index);
}

void SongTableView::layOutAhead(bool behindShown) {
  _ahead->restart(_scrolledDown, behindShown);
}

void SongTableView::prepareRow(int row) {
  if (!model() || row < 0 || row >= model()->rowCount()) return;
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  // The columns on screen, as far across as the viewport shows.
  QHeaderView const* header = horizontalHeader();
  int const first = header->visualIndexAt(0);
  int last = header->visualIndexAt(viewport()->width() - 1);
  if (last < 0) last = header->count() - 1;
  for (int visual = std::max(first, 0); visual <= last; ++visual) {
    int const column = header->logicalIndex(visual);
    if (isColumnHidden(column)) continue;
    QModelIndex const index = model()->index(row, column);
    option.rect = visualRect(index);
    _delegate->prepare(option, index);
  }
}

void SongTableView::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  layOutAhead();
}

void SongTableView::scrollContentsBy(int dx, int dy) {
  int const firstBefore = rowAt(0);
  QTableView::scrollContentsBy(dx, dy);
  if (dy != 0) _scrolledDown = dy < 0;
  // A scroll down or up of at most a screen leaves behind rows that were
  // just shown (a scroll across brings columns no row was laid out in).
  int const first = rowAt(0);
  int const last = rowAt(viewport()->height() - 1);
  bool const behindShown = dy != 0 && firstBefore >= 0 && first >= 0 && last >= first &&
                           std::abs(first - firstBefore) <= last - first + 1;
  layOutAhead(behindShown);
  // The cell under the pointer changed with the scroll. Outside the
  // viewport the point is outside any cell.
  setHoverFromPoint(_pointer ? viewport()->mapFromGlobal(*_pointer) : QPoint(-1, -1));
}

}  // namespace Tulk

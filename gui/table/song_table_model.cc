/*
 * Presents a song list to Qt's views and turns edits, rating requests and drags into calls on
 * songs, the drag manager and the handlers set from outside. Display reads go from data() through
 * entryAt(), which keeps the last row read, to cellValue(), which formats by key. _rows is the
 * count the view has been told, and rows are checked against it, not against the list. The kept
 * row is dropped wherever a row may come to mean another entry: in setContent(), reload() and
 * rowEdited(). A drag must pass through mimeData() first, because dropMimeData() takes the entries
 * from the drag manager.
 */
#include "gui/table/song_table_model.h"

#include <QFont>
#include <QMimeData>
#include <algorithm>
#include <limits>
#include <set>

#include "core/base/executor.h"
#include "core/model/drag_manager.h"
#include "gui/common/gui_connection.h"
#include "gui/common/song_mime.h"
#include "gui/table/icon_cell.h"
#include "gui/table/song_columns.h"
#include "gui/table/value_transformers.h"

namespace Tulk {

namespace {

// A number as stored: the store keeps 64-bit signed integers, so a value
// written from a negative number reads back through the unsigned accessor
// wrapped round and is shown with its sign again.
QString storedNumberText(boost::shared_ptr<ISong> const& song, std::string const& key) {
  std::int64_t const number = static_cast<std::int64_t>(song->uintForKey(key));
  // Zero counts as no value and gives an empty text, so the cell stays blank and its editor opens
  // empty.
  return number == 0 ? QString() : QString::number(number);
}

// Qt counts rows in int. A longer list is cut at 2147483647 rows, since a plain cast could give a
// negative count.
int clampedRows(std::uint64_t count) {
  return static_cast<int>(std::min<std::uint64_t>(count, std::numeric_limits<int>::max()));
}

}  // namespace

SongTableModel::SongTableModel(DragManager* dragManager, QObject* parent)
    : QAbstractTableModel(parent),
      _dragManager(dragManager),
      _speaker(QStringLiteral(":/images/volume.svg")) {}

SongTableModel::~SongTableModel() {}

void SongTableModel::setContent(boost::shared_ptr<ISongArray> const& list) {
  beginResetModel();
  _list = list;
  // Raised with each new list, so that a delivery still queued for the previous one no longer
  // matches, even though its connection is dropped just below.
  ++_generation;
  _connection.reset();
  _cachedRow = -1;
  _cachedEntry = SongEntry();
  _rows = _list ? clampedRows(_list->count()) : 0;
  endResetModel();
  if (!_list) return;
  int const generation = _generation;
  // The default executor runs deliveries on the GUI thread, in order.
  _connection = connectOnGuiThread(_list->changedSignal(), this,
                                   [this, generation] { listChanged(generation); });
}

// A delivery made for generation 4 that arrives after setContent() has moved on to 5 ends here
// without a signal. Otherwise the two signals enclose the re-read, so a listener can note what the
// old rows held and find it again afterwards.
void SongTableModel::listChanged(int generation) {
  if (generation != _generation) return;
  emit contentAboutToChange();
  reload();
  emit contentChanged();
}

// The view is told of a change in length at the end only, wherever the list really changed: going
// from 10 to 13 rows inserts 10 to 12, going from 10 to 7 removes 7 to 9. The final repaint covers
// songs that moved within the remaining rows. The kept row goes first, because the view may read
// cells as soon as it is notified.
void SongTableModel::reload() {
  _cachedRow = -1;
  _cachedEntry = SongEntry();
  int const rows = _list ? clampedRows(_list->count()) : 0;
  if (rows > _rows) {
    beginInsertRows(QModelIndex(), _rows, rows - 1);
    _rows = rows;
    endInsertRows();
  } else if (rows < _rows) {
    beginRemoveRows(QModelIndex(), rows, _rows - 1);
    _rows = rows;
    endRemoveRows();
  }
  repaintRows();
}

void SongTableModel::repaintRows() {
  // With no rows the lower corner would be row -1, which is no valid index.
  if (_rows > 0) emit dataChanged(index(0, 0), index(_rows - 1, columnCount() - 1));
}

SongEntry SongTableModel::entryAt(int row) const {
  // Negative rows return here, so the -1 that marks an empty cache is never taken for a hit.
  if (!_list || row < 0 || row >= _rows) return SongEntry();
  if (row != _cachedRow) {
    _cachedEntry = _list->entryAt(static_cast<std::uint64_t>(row));
    _cachedRow = row;
  }
  return _cachedEntry;
}

std::string SongTableModel::keyOf(int column) {
  std::vector<SongColumn> const& columns = songColumns();
  if (column < 0 || column >= static_cast<int>(columns.size())) return std::string();
  return columns[column].identifier;
}

// Keeps the id only; an invalid entry clears it, and then no row counts as played. All rows are
// repainted because neither the old nor the new played row is looked up.
void SongTableModel::setPlayedEntry(SongEntry const& entry) {
  _playedEntryId = entry.valid() ? entry.entryId() : std::string();
  repaintRows();
}

bool SongTableModel::isPlayed(SongEntry const& entry) const {
  return entry.valid() && !_playedEntryId.empty() && entry.entryId() == _playedEntryId;
}

void SongTableModel::setDropHandler(DropAllowed const& allowed, Mover const& mover) {
  _dropAllowed = allowed;
  _mover = mover;
}

int SongTableModel::rowCount(QModelIndex const& parent) const {
  return parent.isValid() ? 0 : _rows;
}

int SongTableModel::columnCount(QModelIndex const& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(songColumns().size());
}

// The keys with a format of their own are tested before isNumberKey(), so that format wins even
// for a key that is a number key too.
QVariant SongTableModel::cellValue(SongEntry const& entry, std::string const& key,
                                   bool played) {
  boost::shared_ptr<ISong> const& song = entry.song();
  if (!song) return QVariant();
  // data() never shows this name: the decoration role only asks whether the value is valid and
  // then draws the speaker.
  if (key == "position") return played ? QVariant(QStringLiteral("volume")) : QVariant();
  if (key == "durationMillis")
    return millisecondsToTimeText(static_cast<int>(song->durationMillis()));
  if (key == "creationDate" || key == "lastPlayed")
    return calendarTimeText(static_cast<std::int64_t>(song->uintForKey(key)));
  if (isNumberKey(key)) {
    QString const text = storedNumberText(song, key);
    return text.isEmpty() ? QVariant() : QVariant(text);
  }
  if (key == "currentInstant") return QVariant(false);
  return QString::fromStdString(song->stringForKey(key));
}

QVariant SongTableModel::data(QModelIndex const& index, int role) const {
  if (!index.isValid() || index.row() >= _rows) return QVariant();
  std::vector<SongColumn> const& columns = songColumns();
  if (index.column() < 0 || index.column() >= static_cast<int>(columns.size())) return QVariant();
  SongColumn const& column = columns[index.column()];
  switch (role) {
    case Qt::DisplayRole: {
      // The icon columns draw themselves; "#" shows an image, not its name.
      if (column.kind == SongColumn::kRating || column.kind == SongColumn::kInstant ||
          column.kind == SongColumn::kPlaying)
        return QVariant();
      SongEntry const entry = entryAt(index.row());
      return cellValue(entry, column.identifier, isPlayed(entry));
    }
    case Qt::DecorationRole: {
      if (column.kind != SongColumn::kPlaying) return QVariant();
      SongEntry const entry = entryAt(index.row());
      return cellValue(entry, column.identifier, isPlayed(entry)).isValid() ? QVariant(_speaker)
                                                                             : QVariant();
    }
    case Qt::EditRole: {
      SongEntry const entry = entryAt(index.row());
      if (!entry.song()) return QVariant();
      // A number is edited as the text its cell shows.
      if (isNumberKey(column.identifier)) return storedNumberText(entry.song(), column.identifier);
      return QString::fromStdString(entry.song()->stringForKey(column.identifier));
    }
    case CellKindRole:
      return static_cast<int>(column.kind);
    case IconCountRole:
      if (column.kind != SongColumn::kRating && column.kind != SongColumn::kInstant)
        return QVariant();
      return iconCount(entryAt(index.row()).song());
    case RatingRole: {
      SongEntry const entry = entryAt(index.row());
      if (column.kind != SongColumn::kRating || !entry.song()) return QVariant();
      return static_cast<int>(entry.song()->rating());
    }
    case Qt::FontRole: {
      if (!isPlayed(entryAt(index.row()))) return QVariant();
      QFont bold;
      bold.setBold(true);
      return bold;
    }
    case Qt::TextAlignmentRole:
      return static_cast<int>(column.alignment);
    default:
      return QVariant();
  }
}

QVariant SongTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  std::vector<SongColumn> const& columns = songColumns();
  if (orientation != Qt::Horizontal || section < 0 ||
      section >= static_cast<int>(columns.size()))
    return QVariant();
  if (role == Qt::DisplayRole) return QString::fromUtf8(columns[section].title);
  if (role == Qt::TextAlignmentRole) return static_cast<int>(columns[section].alignment);
  return QVariant();
}

Qt::ItemFlags SongTableModel::flags(QModelIndex const& index) const {
  // The invalid index stands for the area outside the rows; without this flag a drop below the
  // last row, or on an empty table, would be refused.
  if (!index.isValid()) return Qt::ItemIsDropEnabled;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled |
                        Qt::ItemIsDropEnabled;
  SongEntry const entry = entryAt(index.row());
  if (entry.song() && entry.song()->isEditableKey(keyOf(index.column())))
    flags |= Qt::ItemIsEditable;
  return flags;
}

// Each refusal returns before a setter runs, so a refused edit neither changes nor saves the song.
// The rating path leaves the change to the cycler and does not call save() itself.
bool SongTableModel::setData(QModelIndex const& index, QVariant const& value, int role) {
  if (!index.isValid() || index.row() >= _rows) return false;
  SongEntry const entry = entryAt(index.row());
  boost::shared_ptr<ISong> const song = entry.song();
  if (role == NextRatingRole) {
    if (!song || iconCount(song) == 0 || !_ratingCycler) return false;
    _ratingCycler(song);
    rowEdited(index.row());
    return true;
  }
  if (role != Qt::EditRole) return false;
  std::string const key = keyOf(index.column());
  if (!song || !song->isEditableKey(key)) return false;
  // A maximum above zero marks a key edited as a number; other keys are taken as text.
  if (numberEditMaximum(key) > 0) {
    // Text as typed, or a number given by code: both only within range.
    std::optional<std::uint64_t> number;
    if (value.typeId() == QMetaType::QString) {
      number = numberFromEditText(key, value.toString());
    } else {
      bool ok = false;
      qlonglong const given = value.toLongLong(&ok);
      // The sign is tested before the cast, as -1 would become 18446744073709551615.
      if (ok && given >= 0 && static_cast<std::uint64_t>(given) <= numberEditMaximum(key))
        number = static_cast<std::uint64_t>(given);
    }
    if (!number) return false;
    song->setUint(key, *number);
  } else {
    QString const text = value.toString();
    if (!isAcceptedTextEdit(key, text)) return false;
    song->setString(key, text.toStdString());
  }
  song->save();
  rowEdited(index.row());
  return true;
}

void SongTableModel::rowEdited(int row) {
  // A sorted list may have moved the edited song: the row is read from the
  // list again, which then tells of the new order.
  _cachedRow = -1;
  _cachedEntry = SongEntry();
  emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

QStringList SongTableModel::mimeTypes() const {
  return QStringList{QString::fromLatin1(kSongMimeType)};
}

QMimeData* SongTableModel::mimeData(QModelIndexList const& indexes) const {
  // The view passes one index per cell. The set reduces them to rows in ascending order: rows 5
  // and 2 selected across three columns arrive as six indexes and give the ids of row 2, then row
  // 5.
  std::set<int> rows;
  for (QModelIndex const& index : indexes)
    if (index.isValid()) rows.insert(index.row());
  std::vector<SongEntry> entries;
  QByteArray ids;
  for (int row : rows) {
    SongEntry const entry = entryAt(row);
    if (!entry.song()) continue;
    entries.push_back(entry);
    ids += QByteArray::fromStdString(entry.entryId());
    ids += '\n';
  }
  if (_dragManager) _dragManager->setDraggedSongs(_list, entries);
  // The caller takes ownership of the returned data.
  QMimeData* data = new QMimeData;
  data->setData(QString::fromLatin1(kSongMimeType), ids);
  return data;
}

// A view may end a move by asking the model to remove the dragged rows. removeRows() is not
// overridden here and the base version removes nothing, so the list alone decides what leaves.
Qt::DropActions SongTableModel::supportedDragActions() const {
  return Qt::MoveAction | Qt::CopyAction;
}

Qt::DropActions SongTableModel::supportedDropActions() const { return Qt::MoveAction; }

bool SongTableModel::canDropMimeData(QMimeData const* data, Qt::DropAction, int, int,
                                     QModelIndex const&) const {
  if (!data || !data->hasFormat(QString::fromLatin1(kSongMimeType))) return false;
  return _dropAllowed && _dropAllowed();
}

// Turns the drop position into the two neighbours the mover needs. With 5 rows, a drop on row 2
// gives entry 1 as after and entry 2 as before; a drop below the rows gives entry 4 and an empty
// before; target 0 leaves after empty. In an empty table both are empty. No rows are moved here:
// the new order shows once the list reports its change.
bool SongTableModel::dropMimeData(QMimeData const* data, Qt::DropAction action, int row,
                                  int column, QModelIndex const& parent) {
  if (!canDropMimeData(data, action, row, column, parent) || !_mover || !_dragManager)
    return false;
  // A drop on a row goes above it; a drop below the rows goes after the last.
  int target = row;
  if (target < 0) target = parent.isValid() ? parent.row() : _rows;
  std::vector<SongEntry> const moved = _dragManager->draggedSongs();
  SongEntry after, before;
  if (target < _rows) {
    if (target > 0) after = entryAt(target - 1);
    before = entryAt(target);
  } else {
    after = entryAt(_rows - 1);
  }
  if (!_mover(moved, after, before)) return false;
  emit songsDropped();
  return true;
}

}  // namespace Tulk

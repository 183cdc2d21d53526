/*
 * Shows the tree's rows to a view and carries edits and drops back to the playlists. update hands
 * the wanted rows to the tree, which reports its changes through the begin and end methods here.
 * Rows are looked up in the tree on each call, with no copy kept. canDropMimeData and dropMimeData
 * both decide through dropIntent, so hovering and dropping follow one rule.
 */
#include "gui/sidebar/sidebar_model.h"

#include <QMimeData>

#include "gui/common/song_mime.h"
#include "core/contracts/i_app.h"
#include "core/model/drag_manager.h"
#include "core/model/i_playlist.h"
#include "core/model/i_song_intent.h"

namespace Tulk {

SidebarModel::SidebarModel(boost::shared_ptr<IApp> const& app, QObject* parent)
    : QAbstractListModel(parent), _app(app) {}

bool SidebarModel::update(SidebarTree::Wanted const& wanted) {
  bool const changed = _tree.update(wanted, this);
  // Rows that stayed may show a playlist that has been renamed since.
  if (_tree.rowCount() > 0)
    emit dataChanged(index(0), index(_tree.rowCount() - 1), {Qt::DisplayRole, Qt::EditRole});
  return changed;
}

void SidebarModel::beginInsertRow(int row) {
  QAbstractListModel::beginInsertRows(QModelIndex(), row, row);
}

void SidebarModel::endInsertRow() { QAbstractListModel::endInsertRows(); }

void SidebarModel::beginRemoveRows(int first, int last) {
  QAbstractListModel::beginRemoveRows(QModelIndex(), first, last);
}

void SidebarModel::endRemoveRows() { QAbstractListModel::endRemoveRows(); }

// Moving row 2 to 5 passes 6, since a destination of 5 would leave it at 4; moving row 5 to 2
// passes 2.
void SidebarModel::beginMoveRow(int from, int to) {
  // Qt counts the destination before the move: below the row, one further.
  QAbstractListModel::beginMoveRows(QModelIndex(), from, from, QModelIndex(),
                                    to > from ? to + 1 : to);
}

void SidebarModel::endMoveRow() { QAbstractListModel::endMoveRows(); }

int SidebarModel::rowCount(QModelIndex const& parent) const {
  return parent.isValid() ? 0 : _tree.rowCount();
}

QVariant SidebarModel::data(QModelIndex const& index, int role) const {
  if (!index.isValid() || index.column() != 0) return QVariant();
  SidebarTree::RowObject const object = _tree.object(index.row());
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      // The playlist is asked, not the wrapper, whose stored name dates from its making, so a
      // rename shows before the next update.
      if (object.kind == SidebarTree::Playlist)
        return QString::fromStdString(object.playlist->playlist()->name());
      if (role == Qt::EditRole) return QString();
      return QString::fromStdString(object.name).toUpper();
    case KindRole:
      return static_cast<int>(object.kind);
    default:
      return QVariant();
  }
}

bool SidebarModel::setData(QModelIndex const& index, QVariant const& value, int role) {
  if (role != Qt::EditRole || !index.isValid()) return false;
  PlaylistWrapperPtr const wrapper = _tree.playlist(index.row());
  if (!wrapper) return false;
  // A blank name would leave an empty row and reach the service: the edit
  // ends with the old name kept.
  QString const name = value.toString();
  if (name.trimmed().isEmpty()) return false;
  // Trimming serves the test only: " Mix " is passed on with its spaces.
  wrapper->playlist()->setName(name.toStdString());
  emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
  return true;
}

Qt::ItemFlags SidebarModel::flags(QModelIndex const& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  PlaylistWrapperPtr const wrapper = _tree.playlist(index.row());
  // Without ItemIsSelectable, PlaylistView's arrow keys pass over headers and spacers.
  if (!wrapper) return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled |
                        Qt::ItemNeverHasChildren;
  if (_editingEnabled && wrapper->playlist()->isRenamable()) flags |= Qt::ItemIsEditable;
  return flags;
}

QStringList SidebarModel::mimeTypes() const { return {QString::fromLatin1(kSongMimeType)}; }

Qt::DropActions SidebarModel::supportedDropActions() const { return Qt::CopyAction; }

// A drop on row 4 arrives as row -1 with row 4 as parent and gives 4; one between rows 4 and 5
// arrives as row 5 without a parent and gives -1.
int SidebarModel::dropRow(int, QModelIndex const& parent) {
  // Only on a row: never between rows.
  return parent.isValid() ? parent.row() : -1;
}

boost::shared_ptr<ISongIntent> SidebarModel::dropIntent(int row) const {
  PlaylistWrapperPtr const wrapper = _tree.playlist(row);
  if (!wrapper || !_app) return boost::shared_ptr<ISongIntent>();
  // The songs come from the drag manager; the mime data only shows that songs are being dragged.
  std::vector<SongEntry> const entries = _app->dragManager().draggedSongs();
  return wrapper->playlist()->intentForSongs(entries);
}

bool SidebarModel::canDropMimeData(QMimeData const* data, Qt::DropAction, int row, int,
                                   QModelIndex const& parent) const {
  if (!data || !data->hasFormat(QString::fromLatin1(kSongMimeType))) return false;
  return static_cast<bool>(dropIntent(dropRow(row, parent)));
}

bool SidebarModel::dropMimeData(QMimeData const* data, Qt::DropAction, int row, int,
                                QModelIndex const& parent) {
  if (!data || !data->hasFormat(QString::fromLatin1(kSongMimeType))) return false;
  // The intent is asked for again at the drop, as the playlist may have changed since the last
  // hover. An empty _app yields no intent, so it can be dereferenced below.
  boost::shared_ptr<ISongIntent> const intent = dropIntent(dropRow(row, parent));
  if (!intent) return false;
  intent->applyToEntries(_app->dragManager().draggedSongs());
  return true;
}

}  // namespace Tulk

// The sidebar's one-column model: the rows of a SidebarTree (category
// headers, spacers, playlists). Updates arrive as the wanted categories and
// are applied row by row (beginInsertRows / beginRemoveRows), never as a
// reset, so the view keeps its selection, its scroll position and the rows
// that stay; a row out of the wanted order (a renamed playlist's, say)
// moves (beginMoveRows) to its place.
//
// Playlist rows show their playlist's current name; headers their name in
// upper case; spacers nothing. Songs dragged from the song table (the song
// drag type) may be dropped on a playlist row whose playlist offers an
// intent for the entries in the application object's drag manager; the
// drop applies that intent. A playlist row can be edited (renamed) only
// while editing is enabled and the playlist is renamable; a blank name
// ends the edit with the old name kept.
//
// Main thread only.
#ifndef TULK_GUI_SIDEBAR_SIDEBAR_MODEL_H_
#define TULK_GUI_SIDEBAR_SIDEBAR_MODEL_H_

#include <QAbstractListModel>

#include <boost/shared_ptr.hpp>

#include "gui/sidebar/sidebar_tree.h"

namespace Tulk {

class IApp;
class ISongIntent;

class SidebarModel : public QAbstractListModel, private SidebarTree::Listener {
  Q_OBJECT

 public:
  enum Role { KindRole = Qt::UserRole + 1 };

  explicit SidebarModel(boost::shared_ptr<IApp> const& app, QObject* parent = nullptr);

  // Applies the differences; true when any row changed.
  bool update(SidebarTree::Wanted const& wanted);
  SidebarTree const& tree() const { return _tree; }

  void setEditingEnabled(bool enabled) { _editingEnabled = enabled; }
  bool editingEnabled() const { return _editingEnabled; }

  // The intent that dropping the dragged entries on row would apply; empty
  // for anything but a playlist that offers one.
  boost::shared_ptr<ISongIntent> dropIntent(int row) const;

  int rowCount(QModelIndex const& parent = QModelIndex()) const override;
  QVariant data(QModelIndex const& index, int role) const override;
  bool setData(QModelIndex const& index, QVariant const& value, int role) override;
  Qt::ItemFlags flags(QModelIndex const& index) const override;
  QStringList mimeTypes() const override;
  Qt::DropActions supportedDropActions() const override;
  bool canDropMimeData(QMimeData const* data, Qt::DropAction action, int row, int column,
                       QModelIndex const& parent) const override;
  bool dropMimeData(QMimeData const* data, Qt::DropAction action, int row, int column,
                    QModelIndex const& parent) override;

 private:
  void beginInsertRow(int row) override;
  void endInsertRow() override;
  void beginRemoveRows(int first, int last) override;
  void endRemoveRows() override;
  void beginMoveRow(int from, int to) override;
  void endMoveRow() override;

  // The row dropped on; -1 for a drop between rows or below them.
  static int dropRow(int row, QModelIndex const& parent);

  boost::shared_ptr<IApp> _app;
  SidebarTree _tree;
  bool _editingEnabled = false;
};

}  // namespace Tulk

#endif  // TULK_GUI_SIDEBAR_SIDEBAR_MODEL_H_

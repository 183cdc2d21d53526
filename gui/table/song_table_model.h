// The model of the song table: row i is entry i of the shown core song list,
// read in place (the list's entry access sorts only the prefix it is asked
// for); the list is never copied. The columns are songColumns().
//
// The list may change on any thread (an edit from the service, a refresh).
// Its change signal is delivered through the core's default executor, which
// runs on the GUI thread; only then does the model re-read the row count and
// tell the view, by inserting or removing rows at the end and marking every
// row changed. Between an edit and its delivery the view keeps the row count
// it was told: a row beyond the list's new end reads as a row without a song
// (no value), and the delivery that follows repaints every row.
//
// Besides Qt's roles, every cell answers the kind of cell that draws it
// (CellKindRole, from its column in songColumns()), and the icon columns
// answer typed values of their own (IconCountRole, RatingRole), so a
// delegate, or a proxy in between, reads them as it reads any value and
// never looks a column number up; setData with NextRatingRole asks for the song's
// next rating and repaints its row. Number cells ("year", "track",
// "disc") take whole numbers in their field's range only (see
// numberFromEditText); a value already stored outside it shows as stored.
// A title edited to nothing (empty or blanks) is refused: the song keeps
// its title and nothing is saved.
//
// Dragging rows puts their entry ids on the drag data (kSongMimeType, one
// per line, in row order) and hands the entries to the drag manager; drop
// targets take the entries from there. Drops on the table are decided and
// carried out by the handler given with setDropHandler.
//
// GUI thread only.
#ifndef TULK_GUI_TABLE_SONG_TABLE_MODEL_H_
#define TULK_GUI_TABLE_SONG_TABLE_MODEL_H_

#include <functional>
#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QIcon>

#include <boost/shared_ptr.hpp>

#include "core/base/signal_token.h"
#include "core/model/song_array.h"
#include "core/model/song_entry.h"

namespace Tulk {

class DragManager;

class SongTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Role {
    // int: the icons the "rating" or "currentInstant" cell shows (0 or 1).
    IconCountRole = Qt::UserRole + 1,
    // int: the rating of the row's song (0 none, 1 down, 5 up).
    RatingRole,
    // setData only: the row's song goes on to its next rating (the value
    // given is not read).
    NextRatingRole,
    // int: the SongColumn::Kind of the cell's column, with or without a
    // song in the row.
    CellKindRole,
  };

  // Gives a song its next rating.
  typedef std::function<void(boost::shared_ptr<ISong> const&)> RatingCycler;
  // Decides whether songs may be dropped at all (drag data aside).
  typedef std::function<bool()> DropAllowed;
  // Moves the dragged entries behind after, or else before before; answers
  // whether anything moved.
  typedef std::function<bool(std::vector<SongEntry> const& moved, SongEntry const& after,
                             SongEntry const& before)>
      Mover;

  // dragManager may be null (no drags then carry entries).
  explicit SongTableModel(DragManager* dragManager = nullptr, QObject* parent = nullptr);
  ~SongTableModel() override;

  // Shows list (may be empty): resets the model and follows the list's
  // change signal instead of the previous list's.
  void setContent(boost::shared_ptr<ISongArray> const& list);
  boost::shared_ptr<ISongArray> const& content() const { return _list; }

  // Re-reads the row count and marks every row changed.
  void reload();

  // The entry of a row; empty beyond the list's end.
  SongEntry entryAt(int row) const;
  // The column's song key; empty for an invalid column.
  static std::string keyOf(int column);

  // The playing entry: its row is bold and its "#" cell shows the speaker.
  void setPlayedEntry(SongEntry const& entry);
  bool isPlayed(SongEntry const& entry) const;

  void setDropHandler(DropAllowed const& allowed, Mover const& mover);
  void setRatingCycler(RatingCycler const& cycler) { _ratingCycler = cycler; }

  // Repaints every row (their values may have changed in place).
  void repaintRows();

  int rowCount(QModelIndex const& parent = QModelIndex()) const override;
  int columnCount(QModelIndex const& parent = QModelIndex()) const override;
  QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(QModelIndex const& index) const override;
  bool setData(QModelIndex const& index, QVariant const& value, int role = Qt::EditRole) override;

  QStringList mimeTypes() const override;
  QMimeData* mimeData(QModelIndexList const& indexes) const override;
  Qt::DropActions supportedDragActions() const override;
  Qt::DropActions supportedDropActions() const override;
  bool canDropMimeData(QMimeData const* data, Qt::DropAction action, int row, int column,
                       QModelIndex const& parent) const override;
  bool dropMimeData(QMimeData const* data, Qt::DropAction action, int row, int column,
                    QModelIndex const& parent) override;

  // The value a cell shows, by the rules of its key (empty without a song).
  static QVariant cellValue(SongEntry const& entry, std::string const& key, bool played);

 signals:
  // The shown list told of a change: before the rows are re-read (the
  // view still shows the old ones), and after.
  void contentAboutToChange();
  void contentChanged();
  // After a drop moved songs.
  void songsDropped();

 private:
  void listChanged(int generation);
  void rowEdited(int row);

  DragManager* _dragManager;
  boost::shared_ptr<ISongArray> _list;
  boost::shared_ptr<Base::SignalConnectionTokenBase> _connection;
  // Tells deliveries for an earlier list (still queued) from current ones.
  int _generation = 0;
  int _rows = 0;
  std::string _playedEntryId;
  DropAllowed _dropAllowed;
  Mover _mover;
  RatingCycler _ratingCycler;
  QIcon _speaker;
  // The view paints row by row and asks for many roles per cell: the last
  // row read is kept until the next change.
  mutable int _cachedRow = -1;
  mutable SongEntry _cachedEntry;
};

}  // namespace Tulk

#endif  // TULK_GUI_TABLE_SONG_TABLE_MODEL_H_

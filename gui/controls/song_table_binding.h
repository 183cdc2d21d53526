// Ties the playback controls to the program's song table: a double click or
// Return on a row starts it as the user's pick (a new shuffle order from
// it, the jump to it, the recorded scroll position), Play selects from the
// table and the automatic jumps scroll it, the scroll wheel over it holds
// the automatic jumps back, and a search drops a Play that waits for the
// list to fill.
//
// Thread safety: GUI thread only. The song list controller and the
// playback controller outlive the binding.
#ifndef TULK_GUI_CONTROLS_SONG_TABLE_BINDING_H_
#define TULK_GUI_CONTROLS_SONG_TABLE_BINDING_H_

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include "gui/controls/table_view_playing_table.h"

class QTableView;

namespace Tulk {

class PlaybackControlsController;
class SongListController;

class SongTableBinding : public QObject {
  Q_OBJECT

 public:
  // table is the song table's view, whose rows are songs's model.
  SongTableBinding(PlaybackControlsController* controller, SongListController* songs,
                   QTableView* table, QObject* parent = nullptr);
  ~SongTableBinding() override;

  TableViewPlayingTable* table() const { return _table; }

 private:
  QPointer<SongListController> _songs;
  QPointer<TableViewPlayingTable> _table;
};

}  // namespace Tulk

#endif  // TULK_GUI_CONTROLS_SONG_TABLE_BINDING_H_

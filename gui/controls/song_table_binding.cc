/*
 * Connects the song list's play and search events to the playback controller, and gives the
 * controller a table adapter to read and scroll. The destructor undoes the play handler and the
 * adapter.
 */
#include "gui/controls/song_table_binding.h"

#include "gui/controls/playback_controls_controller.h"
#include "gui/controls/table_view_playing_table.h"
#include "gui/table/song_list_controller.h"
#include "gui/table/song_table_model.h"

namespace Tulk {

SongTableBinding::SongTableBinding(PlaybackControlsController* controller,
                                   SongListController* songs, QTableView* table,
                                   QObject* parent)
    : QObject(parent), _songs(songs) {
  // Guarded, because the lambda below may outlive the model; it then returns a null list.
  QPointer<SongTableModel> const model(songs->model());
  // The rows are the model's list, which can still be the previous
  // playlist's for a moment after the current playlist changed.
  _table = new TableViewPlayingTable(table, controller,
                                     [model]() {
                                       return model ? model->content()
                                                    : boost::shared_ptr<ISongArray>();
                                     });
  QPointer<PlaybackControlsController> const target(controller);
  songs->setPlayHandler([target](SongEntry const& entry) {
    if (target) target->userInitiatedPlaySong(entry);
  });
  connect(songs, &SongListController::searched, controller,
          &PlaybackControlsController::cancelPendingPlay);
}

SongTableBinding::~SongTableBinding() {
  // An empty handler replaces the one set above, so later picks no longer reach the controller.
  if (_songs) _songs->setPlayHandler(SongListController::PlayHandler());
  // The view owns the adapter and may have deleted it already; the guarded pointer is then null
  // and the delete does nothing.
  delete _table;
}

}  // namespace Tulk

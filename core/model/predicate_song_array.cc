/*
 * Filters a source array by a fixed predicate and keeps the result current when ratings change.
 * create builds the array and then runs initUpdate, which connects refresh to the player's rating
 * signal. Questions about intents are passed on to the source, which is held weakly and may be
 * gone by then.
 */
#include "core/model/predicate_song_array.h"

#include "core/contracts/i_app.h"
#include "core/base/executor.h"
#include "core/model/i_player.h"

namespace Tulk {

boost::shared_ptr<PredicateSongArray> PredicateSongArray::create(
    boost::shared_ptr<SortedSongArray> source, SongPredicate predicate) {
  boost::shared_ptr<PredicateSongArray> array =
      Base::SharedFromThis<PredicateSongArray>(source, predicate).get();
  // A separate step after construction because initUpdate calls shared_from_this, which works only
  // once a shared pointer owns the array.
  array->initUpdate(source);
  return array;
}

PredicateSongArray::PredicateSongArray(boost::shared_ptr<SortedSongArray> const& source,
                                       SongPredicate const& predicate)
    : SortedSongArray(source), _source(source), _predicate(predicate) {
  setSecondaryFilterPredicate(predicate);
}

void PredicateSongArray::initUpdate(boost::shared_ptr<SortedSongArray> const&) {
  boost::weak_ptr<PredicateSongArray> const weak = shared_from_this();
  boost::shared_ptr<IApp> const app = IApp::instance();
  // A missing application is treated like a missing player: the array still filters, but no rating
  // signal refreshes it.
  boost::shared_ptr<IPlayer> const player = app ? app->player() : boost::shared_ptr<IPlayer>();
  // Without a player no rating can change through it.
  if (!player) return;
  // The slot captures a weak pointer because the array stores the connection; a strong one could
  // make the array keep itself alive.
  _ratingConnection = player->ratingChanged().connect(
      [weak] {
        // Locking holds the array through the refresh, and a call that arrives after its end does
        // nothing.
        boost::shared_ptr<PredicateSongArray> const array = weak.lock();
        if (array) array->refresh();
      },
      Base::defaultExecutor());
}

std::vector<boost::shared_ptr<ISongIntent>> PredicateSongArray::songIntents(
    std::vector<SongEntry> const& selection, std::string const& column) const {
  // The source may die before this array does; locking it once covers both the check and the
  // forwarded call.
  boost::shared_ptr<SortedSongArray> const source = _source.lock();
  if (!source) return std::vector<boost::shared_ptr<ISongIntent>>();
  return source->songIntents(selection, column);
}

std::vector<std::pair<std::string, std::vector<boost::shared_ptr<ISongIntent>>>>
PredicateSongArray::groupedSongIntents(std::vector<SongEntry> const& selection) const {
  boost::shared_ptr<SortedSongArray> const source = _source.lock();
  if (!source)
    return std::vector<std::pair<std::string, std::vector<boost::shared_ptr<ISongIntent>>>>();
  return source->groupedSongIntents(selection);
}

}  // namespace Tulk

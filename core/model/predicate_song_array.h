// The songs of a source array that pass a fixed predicate, over the
// source's raw list (the predicate is the secondary filter, so the primary
// one stays free for the search field). A rating change made through the
// player filters it again on the main thread.
//
// Made only through create; holds its source weakly.
//
// Thread safety: that of SortedSongArray; refresh runs on the main thread.
#ifndef TULK_CORE_MODEL_PREDICATE_SONG_ARRAY_H_
#define TULK_CORE_MODEL_PREDICATE_SONG_ARRAY_H_

#include <boost/enable_shared_from_this.hpp>
#include <boost/weak_ptr.hpp>

#include "core/base/shared_from_this.h"
#include "core/base/signal_token.h"
#include "core/model/sorted_song_array.h"

namespace Tulk {

class PredicateSongArray : public SortedSongArray,
                           public boost::enable_shared_from_this<PredicateSongArray> {
 public:
  static boost::shared_ptr<PredicateSongArray> create(
      boost::shared_ptr<SortedSongArray> source, SongPredicate predicate);

  // Filters again with the songs' present values and notifies.
  void refresh() override { refilterAndNotify(); }
  // The source's intents while it lives; none afterwards.
  std::vector<boost::shared_ptr<ISongIntent>> songIntents(
      std::vector<SongEntry> const& selection,
      std::string const& column) const override;
  std::vector<std::pair<std::string, std::vector<boost::shared_ptr<ISongIntent>>>>
  groupedSongIntents(std::vector<SongEntry> const& selection) const override;
  // The entries that pass this array's filters, not the shared raw list.
  std::vector<SongEntry> allEntries() const override { return entriesCopy(); }

  SongPredicate const& predicate() const { return _predicate; }

 private:
  friend class Base::SharedFromThis<PredicateSongArray>;
  PredicateSongArray(boost::shared_ptr<SortedSongArray> const& source,
                     SongPredicate const& predicate);
  void initUpdate(boost::shared_ptr<SortedSongArray> const& source);

  boost::shared_ptr<Base::SignalConnectionTokenBase> _ratingConnection;
  boost::weak_ptr<SortedSongArray> _source;
  SongPredicate _predicate;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_PREDICATE_SONG_ARRAY_H_

// One song list made of several others: every distinct entry of the
// members' lists (each member's whole list, whatever its search shows),
// kept up to date as the members change. The session manager shows one
// over the equal playlists of several sessions.
//
// To its readers it is an ordinary sorted list with its own order and
// filters. The search (primary filter) narrows the union's own view, so
// that the lists built over the union's entries (the library's groupings)
// are not narrowed by a search typed in the union; it is handed on to the
// members too, where it starts a service search. The actions on selected
// songs are gathered from the members holding them.
//
// Thread safety: setSongArrays, recompute and the queries may be called
// from any thread; the members are read and replaced under a lock and every
// operation works on a copy. Recomputations run one at a time on the
// union's own executor, so the entries always end up reflecting the member
// list last set. A burst of member changes (or member replacements) runs at
// most one recomputation and queues at most one more.
// Made only through create (it hands out weak references to itself).
#ifndef TULK_CORE_MODEL_UNION_SONG_ARRAY_H_
#define TULK_CORE_MODEL_UNION_SONG_ARRAY_H_

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/recursive_mutex.hpp>

#include "core/base/serial_executor.h"
#include "core/base/signal_token.h"
#include "core/model/sorted_song_array.h"
#include "core/base/shared_from_this.h"

namespace Tulk {

class UnionSongArray : public SortedSongArray,
                       public boost::enable_shared_from_this<UnionSongArray> {
 public:
  static boost::shared_ptr<UnionSongArray> create();
  ~UnionSongArray() override;

  // Replaces the members at once and queues a recomputation; the entries
  // follow when it has run (a change signal tells). Empty pointers among
  // the members are skipped.
  void setSongArrays(std::vector<boost::shared_ptr<ISongArray>> const& members);
  // Rebuilds the entries from the members' lists on the calling thread;
  // emits only when they changed.
  void recompute();
  // Recomputations queued or running.
  std::int32_t pendingRecomputes() const { return _pendingRecomputes.load(); }
  // The first member, in member order, that shows the entry; else empty.
  boost::shared_ptr<ISongArray> memberHolding(SongEntry const& entry) const;
  std::vector<boost::shared_ptr<ISongArray>> songArrays() const;
  // Recomputations finished so far, for tests and diagnostics.
  std::uint64_t recomputeCount() const { return _recomputeCount.load(); }

  // Passed on to every member, then this list's own primary filter.
  void setFilterPredicate(SongPredicate const& predicate) override;
  // The search narrows the union as it narrows the members: not at all when
  // no member filters by it (a service search over all fields shows all it
  // found).
  bool hasFilter() const override;
  // Noted for hasFilter: the secondary filter always filters.
  void setSecondaryFilterPredicate(SongPredicate const& predicate) override;
  // One union intent per distinct name of the holding members' intents.
  std::vector<boost::shared_ptr<ISongIntent>> songIntents(
      std::vector<SongEntry> const& selection,
      std::string const& column) const override;
  std::vector<std::pair<std::string, std::vector<boost::shared_ptr<ISongIntent>>>>
  groupedSongIntents(std::vector<SongEntry> const& selection) const override;
  // The last member's text when every member has one; else "".
  std::string placeholderText() const override;
  // A member that lists only what its filters pass (an automatic
  // playlist, under a search) may hold an entry the union no longer does:
  // such an entry takes its place by the union's sort order.
  Place placeOf(SongEntry const& entry) const override;

 private:
  friend class Base::SharedFromThis<UnionSongArray>;

  UnionSongArray();

  void memberChanged();
  std::size_t rawSize() const;
  // Distinct entry ids among the entries gathered from that many members.
  static std::size_t distinctCount(std::vector<SongEntry> const& entries,
                                   std::size_t members);

  Base::SerialExecutor _executor;
  std::atomic<std::int32_t> _pendingRecomputes{0};
  mutable boost::recursive_mutex _mutex;
  std::vector<boost::shared_ptr<ISongArray>> _songArrays;
  std::vector<boost::shared_ptr<Base::SignalConnectionTokenBase>> _connections;
  // Held for a whole recomputation, so that one started on the caller's
  // thread and one queued earlier never interleave: the member list read
  // last is the one the entries end up with.
  boost::mutex _recomputeMutex;
  std::atomic<std::uint64_t> _recomputeCount{0};
  std::atomic<bool> _secondaryFilterSet{false};
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_UNION_SONG_ARRAY_H_

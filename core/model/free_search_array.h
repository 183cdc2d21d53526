// The list behind the catalogue search playlist: setting its filter
// predicate searches the service with the predicate's text, batch after
// batch, and the list shows what came back (the first batch replaces the
// old results, later ones are appended).
//
// At most one search task is queued or running per list; a text typed while
// a batch is being fetched is picked up when that batch returns, and the
// texts typed in between are never searched. A search over all fields (an
// empty key) shows the results unfiltered.
//
// Made only through create. Thread safety: setFilterPredicate on the main
// thread; the task runs on the list's own serial executor; the two meet in
// the atomic running flag and the guarded filter predicate.
#ifndef TULK_CORE_MODEL_FREE_SEARCH_ARRAY_H_
#define TULK_CORE_MODEL_FREE_SEARCH_ARRAY_H_

#include <atomic>

#include <boost/enable_shared_from_this.hpp>

#include "core/base/serial_executor.h"
#include "core/base/shared_from_this.h"
#include "core/model/non_local_array.h"

namespace Tulk {

class FreeSearchArray : public NonLocalArray,
                        public boost::enable_shared_from_this<FreeSearchArray> {
 public:
  static boost::shared_ptr<FreeSearchArray> create(
      boost::shared_ptr<ISession> const& session);
  ~FreeSearchArray() override;

  void setFilterPredicate(SongPredicate const& predicate) override;
  // "" while a search text is set, else the hint to start typing.
  std::string placeholderText() const override;
  // Filters only when the search is restricted to one field.
  bool hasFilter() const override;

  // Whether a search task is queued or running.
  bool isSearching() const { return _searchRunning.load(); }

 private:
  friend class Base::SharedFromThis<FreeSearchArray>;
  explicit FreeSearchArray(boost::shared_ptr<ISession> const& session);
  void runSearch();

  std::atomic<bool> _searchRunning;
  Base::SerialExecutor _executor;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_FREE_SEARCH_ARRAY_H_

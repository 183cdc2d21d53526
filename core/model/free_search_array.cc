/*
 * A changed predicate starts one task on the list's executor, and that task loops: fetch a batch,
 * put it in the list, compare the text searched with the current one, and start afresh when they
 * differ. An empty batch ends the loop, so an empty text or a session that is gone ends it too.
 */
#include "core/model/free_search_array.h"

#include "core/model/i_session.h"

namespace Tulk {

boost::shared_ptr<FreeSearchArray> FreeSearchArray::create(
    boost::shared_ptr<ISession> const& session) {
  return Base::SharedFromThis<FreeSearchArray>(session).get();
}

FreeSearchArray::FreeSearchArray(boost::shared_ptr<ISession> const& session)
    : NonLocalArray(session), _searchRunning(false) {}

FreeSearchArray::~FreeSearchArray() {}

void FreeSearchArray::setFilterPredicate(SongPredicate const& predicate) {
  // Compared before the base class stores the new predicate; afterwards the two would be equal and
  // no search would start.
  bool const differs = predicate != filterPredicate();
  SortedSongArray::setFilterPredicate(predicate);
  if (!differs) return;
  bool expected = false;
  if (!_searchRunning.compare_exchange_strong(expected, true)) return;
  // The task holds the list strongly, so the list outlives its last owner until the search ends.
  boost::shared_ptr<FreeSearchArray> const self = shared_from_this();
  _executor.addTask([self] { self->runSearch(); });
}

void FreeSearchArray::runSearch() {
  std::string text = filterPredicate().value();
  std::string token;
  bool first = true;
  for (;;) {
    if (first) token.clear();
    std::vector<SongEntry> batch;
    boost::shared_ptr<ISession> const owner = session().lock();
    if (!text.empty() && owner) batch = owner->search(text, token);
    // The first batch of a text is merged even when empty, which is how clearing the text empties
    // the list.
    if (first) {
      mergeEntries(batch, false, false);
      first = false;
    } else {
      addEntries(batch);
    }
    std::string const latest = filterPredicate().value();
    if (latest != text) {
      text = latest;
      first = true;
      continue;
    }
    if (!batch.empty()) continue;
    _searchRunning.store(false);
    // A text set after the comparison above found the flag still set and
    // queued nothing: take it up here, unless a new task has done so.
    if (filterPredicate().value() == text) return;
    bool expected = false;
    if (!_searchRunning.compare_exchange_strong(expected, true)) return;
    text = filterPredicate().value();
    first = true;
  }
}

std::string FreeSearchArray::placeholderText() const {
  return filterPredicate().isSet() ? "" : "Start typing in the search field...";
}

bool FreeSearchArray::hasFilter() const {
  return !filterPredicate().key().empty();
}

}  // namespace Tulk

/*
 * Fills a station's list through fetchMore(), which count() and entriesRemaining() call and which
 * leaves the request to a task. Two atomic flags guard it, one for the first start and one for a
 * request under way.
 */
#include "core/googleplay/google_play_radio_array.h"

#include "core/googleplay/google_play_session.h"

namespace Tulk {

boost::shared_ptr<GooglePlayRadioArray> GooglePlayRadioArray::create(
    std::string const& stationId, boost::shared_ptr<GooglePlaySession> const& session) {
  return Base::SharedFromThis<GooglePlayRadioArray>(stationId, session).get();
}

GooglePlayRadioArray::GooglePlayRadioArray(std::string const& stationId,
                                           boost::shared_ptr<GooglePlaySession> const& session)
    : GooglePlayNonLocalArray(session), _stationId(stationId) {}

GooglePlayRadioArray::~GooglePlayRadioArray() {}

std::uint64_t GooglePlayRadioArray::count() const {
  // exchange returns the old value, so of several first callers just one fetches.
  if (!_started.exchange(true)) fetchMore();
  return GooglePlayNonLocalArray::count();
}

void GooglePlayRadioArray::entriesRemaining(std::uint64_t remaining) {
  if (remaining <= 2) fetchMore();
}

void GooglePlayRadioArray::fetchMore() const {
  boost::shared_ptr<GooglePlaySession> session = googlePlaySession();
  if (!session) return;
  bool idle = false;
  // Claimed only after the session check; the other way round, a missing session would leave the
  // flag set with no task to clear it.
  if (!_fetching.compare_exchange_strong(idle, true)) return;
  boost::shared_ptr<GooglePlayRadioArray> self =
      boost::const_pointer_cast<GooglePlayRadioArray>(shared_from_this());
  // The task owns the list and the session until it ends. The flag is cleared last, so no further
  // request starts before this batch is added.
  _executor.addTask([self, session] {
    self->addEntries(session->radioSongs(self->_stationId));
    self->_fetching.exchange(false);
  });
}

}  // namespace Tulk

/*
 * Builds songs tied to a session and answers their stream requests on the calling thread, after a
 * delay if one is set. A request copies the source and the delay under the mutex, waits without
 * it, then takes it again to log the outcome, so a test can change settings or read the logs
 * meanwhile. The number of requests in progress and its peak are atomics kept outside that mutex.
 */
#include "tests/playback/player_test_session.h"

#include <boost/thread/locks.hpp>

#include "core/base/interruptor.h"

namespace Tulk {

boost::shared_ptr<ModifiableSong> PlayerTestSession::makeSong(std::string const& id,
                                                              unsigned durationMillis,
                                                              unsigned rating) {
  // Relies on create() having set _self; in a session constructed directly this is empty, and so
  // is the pointer given to the song.
  boost::weak_ptr<SongManipulationSession> self = _self.lock();
  boost::shared_ptr<ModifiableSong> song(
      new ModifiableSong(PlayableSong::makeSongObject(id), self));
  song->loadUint("durationMillis", durationMillis);
  song->loadUint("rating", rating);
  return song;
}

void PlayerTestSession::setDataSource(DataSource const& source) {
  std::lock_guard<std::mutex> lock(_mutex);
  _source = source;
}

void PlayerTestSession::setAnswerDelay(std::chrono::milliseconds delay) {
  std::lock_guard<std::mutex> lock(_mutex);
  _delay = delay;
}

std::vector<PlayerTestSession::Request> PlayerTestSession::requests() {
  std::lock_guard<std::mutex> lock(_mutex);
  return _requests;
}

int PlayerTestSession::requestsFor(std::string const& songId) {
  std::lock_guard<std::mutex> lock(_mutex);
  int count = 0;
  // Interrupted requests count too, but one that is still waiting does not, as it is logged only
  // when its wait ends.
  for (auto const& request : _requests) count += request.songId == songId;
  return count;
}

std::vector<PlayerTestSession::Edit> PlayerTestSession::edits() {
  std::lock_guard<std::mutex> lock(_mutex);
  return _edits;
}

boost::shared_ptr<IPlaybackData> PlayerTestSession::playbackData(ISong const& song) {
  DataSource source;
  std::chrono::milliseconds delay;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    source = _source;
    delay = _delay;
  }
  int const waiting = ++_waiting;
  int most = _mostAtOnce.load();
  // A failed exchange reloads most, so with waiting at 3 the loop retries if another thread stored
  // 2 and stops if it stored 3.
  while (waiting > most && !_mostAtOnce.compare_exchange_weak(most, waiting)) {
  }
  // Waits as the service request does: the thread's interruption ends it.
  bool interrupted = false;
  if (delay.count() > 0) {
    boost::shared_ptr<Base::Interruptor::Handle> handle = Base::Interruptor::current();
    boost::unique_lock<boost::mutex> lock(handle->mutex());
    auto const deadline = boost::chrono::steady_clock::now() + boost::chrono::milliseconds(delay.count());
    // The fixed deadline keeps spurious wakeups from lengthening the wait, and testing the flag
    // first catches an interruption that came before it.
    while (!handle->interruptedLocked() &&
           handle->condition().wait_until(lock, deadline) != boost::cv_status::timeout) {
    }
    interrupted = handle->interruptedLocked();
  }
  --_waiting;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _requests.push_back(Request{song.id(), interrupted});
  }
  if (interrupted || !source) return boost::shared_ptr<IPlaybackData>();
  // Called without the mutex, so the source may itself use this session.
  return source(song.id());
}

void PlayerTestSession::modifySongs(std::vector<std::string> const& songIds,
                                    std::map<std::string, std::string> const&,
                                    std::map<std::string, unsigned long long> const& numberValues) {
  std::lock_guard<std::mutex> lock(_mutex);
  _edits.push_back(Edit{songIds, numberValues});
}

}  // namespace Tulk

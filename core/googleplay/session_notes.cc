/*
 * Passes a session's notes to the application, remembering the text shown per kind so that repeats
 * are dropped. Ending is final and happens once.
 */
#include "core/googleplay/session_notes.h"

#include <atomic>

#include <boost/thread/locks.hpp>

#include "core/contracts/i_app.h"

namespace Tulk {

namespace {

// The atomic increment gives each session its own number, starting at 1, on whichever thread it is
// made.
std::uint64_t nextSessionNumber() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

}  // namespace

SessionNotes::SessionNotes(boost::shared_ptr<IApp> const& app)
    : _app(app), _id(nextSessionNumber()) {}

void SessionNotes::show(int kind, std::string const& text) {
  boost::lock_guard<boost::mutex> lock(_mutex);
  if (_ended) return;
  auto const shown = _shown.find(kind);
  if (text.empty()) {
    if (shown == _shown.end()) return;
    _shown.erase(shown);
  } else {
    if (shown != _shown.end() && shown->second == text) return;
    _shown[kind] = text;
  }
  // The mutex is still held here, so the application must not call back into these notes from
  // within the call.
  if (boost::shared_ptr<IApp> const app = _app.lock()) app->showSessionNote(_id, kind, text);
}

void SessionNotes::end() {
  boost::lock_guard<boost::mutex> lock(_mutex);
  if (_ended) return;
  _ended = true;
  _shown.clear();
  if (boost::shared_ptr<IApp> const app = _app.lock()) app->endSessionNotes(_id);
}

bool SessionNotes::ended() const {
  boost::lock_guard<boost::mutex> lock(_mutex);
  return _ended;
}

}  // namespace Tulk

#include "core/model/modifiable_song.h"

#include <cmath>
#include <vector>

#include "core/model/song_manipulation_session.h"

namespace Tulk {

ModifiableSong::ModifiableSong(boost::shared_ptr<Base::ManagedObject> const& object,
                               boost::weak_ptr<SongManipulationSession> const& session)
    : PlayableSong(object, boost::weak_ptr<ISession>(session)),
      _session(session) {}

void ModifiableSong::setString(std::string const& key, std::string const& value) {
  holdString(key, value);
  pending().strings[key] = value;
}

void ModifiableSong::setUint(std::string const& key, unsigned long long const& value) {
  holdUint(key, value);
  PendingEdits& edits = pending();
  edits.numbers[key] = value;
  edits.floats.erase(key);
}

void ModifiableSong::setFloat(std::string const& key, float const& value) {
  holdFloat(key, value);
  // The edit call carries only text and unsigned integers; values without
  // an unsigned integer part (negative, not finite, too large) send 0.
  unsigned long long number = 0;
  if (std::isfinite(value) && value >= 0.0f && value < 18446744073709551616.0f)
    number = static_cast<unsigned long long>(value);
  PendingEdits& edits = pending();
  edits.numbers[key] = number;
  edits.floats[key] = value;
}

void ModifiableSong::save() {
  PendingEdits const edits = _pending ? *_pending : PendingEdits();
  std::map<std::string, std::string> const& strings = edits.strings;
  std::map<std::string, unsigned long long> const& numbers = edits.numbers;
  std::map<std::string, float> const& floats = edits.floats;
  boost::shared_ptr<SongManipulationSession> const session = _session.lock();
  if (!session) return;
  _pending.reset();
  session->modifySongs(std::vector<std::string>{id()}, strings, numbers);
  // The edit's entry is in the journal now, so the values go to the store
  // (and back over the service's values, when a fetch loaded those since
  // the change; a later fetch applies the entry too).
  for (auto const& field : strings) PersistentSong::setString(field.first, field.second);
  for (auto const& field : numbers)
    if (floats.count(field.first) == 0) PersistentSong::setUint(field.first, field.second);
  for (auto const& field : floats) PersistentSong::setFloat(field.first, field.second);
}

ModifiableSong::PendingEdits& ModifiableSong::pending() {
  if (!_pending) _pending = std::make_unique<PendingEdits>();
  return *_pending;
}

boost::shared_ptr<ISession> ModifiableSong::session() const { return _session.lock(); }

void ModifiableSong::loadString(std::string const& key, std::string const& value) {
  PersistentSong::setString(key, value);
}

void ModifiableSong::loadUint(std::string const& key, unsigned long long value) {
  PersistentSong::setUint(key, value);
}

}  // namespace Tulk

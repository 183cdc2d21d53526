/*
 * Keeps the live notes and a snapshot of the closed ones under the same keys, and works out what
 * to show by comparing the two.
 */
#include "core/linux/note_board.h"

namespace Tulk {

NoteBoard::Key NoteBoard::keyOf(std::uint64_t owner, int kind) {
  // False sorts before true, so (false, 4, 0) comes ahead of (true, 0, 7), which comes ahead of
  // (true, 1, 3).
  return Key(owner != kApplication, kind, owner);
}

void NoteBoard::set(std::uint64_t owner, int kind, std::string const& text) {
  if (_ended.count(owner)) return;
  Key const key = keyOf(owner, kind);
  if (text.empty()) {
    _notes.erase(key);
    // A note that comes again later is a new one.
    _closed.erase(key);
  } else {
    _notes[key] = text;
  }
}

void NoteBoard::end(std::uint64_t owner) {
  if (owner == kApplication) return;
  _ended.insert(owner);
  for (auto note = _notes.begin(); note != _notes.end();) {
    if (std::get<2>(note->first) == owner) {
      _closed.erase(note->first);
      note = _notes.erase(note);
    } else {
      ++note;
    }
  }
}

void NoteBoard::close() { _closed = _notes; }

std::string NoteBoard::text() const {
  std::string shown;
  for (auto const& note : _notes) {
    auto const closed = _closed.find(note.first);
    // A note closed as "A" and later set to "B" fails this comparison and shows again.
    if (closed != _closed.end() && closed->second == note.second) continue;
    if (!shown.empty()) shown += "\n";
    shown += note.second;
  }
  return shown;
}

}  // namespace Tulk

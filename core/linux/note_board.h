// The notes shown beside the library, as one text of lines: the
// application's own (a settings file found damaged) and those of the
// sessions that are still live.
//
// A note is one kind from one owner; a new text of that kind replaces it
// and an empty one removes it. An owner that ended leaves with all its
// notes, and whatever it says later is not shown. Closing the notes hides
// each one shown until its text changes: a note that changes, or a new
// one, shows again; one that stays the same stays hidden.
//
// Thread safety: none; the application object uses it on the main queue.
#ifndef TULK_CORE_LINUX_NOTE_BOARD_H_
#define TULK_CORE_LINUX_NOTE_BOARD_H_

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>

namespace Tulk {

class NoteBoard {
 public:
  // The owner of the application's own notes, which never ends.
  static constexpr std::uint64_t kApplication = 0;

  void set(std::uint64_t owner, int kind, std::string const& text);
  // The owner is over: its notes leave, and it sets none again.
  void end(std::uint64_t owner);
  // The user closed the notes: those shown now stay hidden until they
  // change.
  void close();
  // The notes to show, one a line: the application's first, then by kind.
  std::string text() const;

 private:
  // The application's notes sort first, then by kind, then by owner.
  typedef std::tuple<bool, int, std::uint64_t> Key;
  static Key keyOf(std::uint64_t owner, int kind);

  std::map<Key, std::string> _notes;
  // The text each note had when it was closed.
  std::map<Key, std::string> _closed;
  std::set<std::uint64_t> _ended;
};

}  // namespace Tulk

#endif  // TULK_CORE_LINUX_NOTE_BOARD_H_

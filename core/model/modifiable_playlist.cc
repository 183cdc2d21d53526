/*
 * Keeps two states in step: the base, which the service's answers change, and the shown list,
 * which is the base with the waiting edits replayed over it. A user's edit goes to the session's
 * journal and is shown either by changing the list directly (removal, move, name) or by rebuilding
 * it (songs added). Service data and settled edits change the base first and then rebuild. The
 * session is held weakly, so each use locks it and copes with its absence. Base, names and the id
 * map are touched under _viewMutex.
 */
#include "core/model/modifiable_playlist.h"

#include <algorithm>
#include <unordered_map>

#include <boost/thread/locks.hpp>

#include "core/base/shared_from_this.h"
#include "core/model/playlist_edit_replay.h"
#include "core/model/song_manipulation_session.h"

namespace Tulk {

char const ModifiablePlaylist::kEntryOrderKey[] = "entryOrder";

boost::shared_ptr<ModifiablePlaylist> ModifiablePlaylist::create(
    boost::shared_ptr<Base::ManagedObject> record,
    boost::shared_ptr<SongManipulationSession> session) {
  boost::shared_ptr<ModifiablePlaylist> playlist =
      Base::SharedFromThis<ModifiablePlaylist>(record, session).get();
  // Runs after construction, when a shared_ptr already owns the playlist; shared_from_this cannot
  // work inside the constructor.
  playlist->initSongArray();
  return playlist;
}

ModifiablePlaylist::ModifiablePlaylist(boost::shared_ptr<Base::ManagedObject> record,
                                       boost::shared_ptr<SongManipulationSession> session)
    : StoredPlaylist(record, session), _session(session), _removable(true) {}

// With the session gone there are no waiting edits, so a replay yields the bare base.
std::vector<JournalEntry> ModifiablePlaylist::waitingEdits() const {
  boost::shared_ptr<SongManipulationSession> const session = _session.lock();
  if (!session) return std::vector<JournalEntry>();
  return session->waitingPlaylistEdits(const_cast<ModifiablePlaylist*>(this)->id());
}

void ModifiablePlaylist::setName(std::string const& name) {
  // Declared before the lock and therefore released after it: should this be the last reference,
  // the session is destroyed with _viewMutex no longer held by this call.
  boost::shared_ptr<SongManipulationSession> const session = _session.lock();
  boost::unique_lock<boost::recursive_mutex> lock(_viewMutex);
  std::string const previous = this->name();
  // Without a name from the service, the name shown so far becomes the base. Renaming "A" to "B"
  // then keeps "A" as the base, and refreshView can return to it if the rename leaves the journal
  // unapplied.
  if (!_baseNameKnown) {
    _baseName = previous;
    _baseNameKnown = true;
  }
  if (!session) {
    setStoredName(name);
    return;
  }
  session->recordPlaylistEdit(JournalEntry::playlistRename(id(), name, previous),
                              boost::static_pointer_cast<ModifiablePlaylist>(shared_from_this()));
  showName(name);
}

void ModifiablePlaylist::remove() {
  boost::shared_ptr<SongManipulationSession> const session = _session.lock();
  if (session) session->removePlaylist(shared_from_this());
}

void ModifiablePlaylist::addSongs(std::vector<boost::shared_ptr<ISong>> const& songs) {
  boost::shared_ptr<SongManipulationSession> const session = _session.lock();
  if (!session) return;
  // Shown at once under stand-in entry ids, until the service gives them
  // theirs.
  boost::unique_lock<boost::recursive_mutex> lock(_viewMutex);
  session->recordPlaylistEdit(JournalEntry::playlistAdd(id(), name(), songs),
                              boost::static_pointer_cast<ModifiablePlaylist>(shared_from_this()));
  // Nothing is appended here: the rebuild finds the songs among the waiting edits, or in the base
  // if the session settled the edit during the call.
  refreshViewLocked();
}

void ModifiablePlaylist::removeSongs(std::vector<SongEntry> const& shown) {
  // One entry without a song keeps the whole removal local. Neither base nor journal knows of it
  // then, so a later rebuild from the base can show the entries again.
  bool complete = true;
  for (SongEntry const& entry : shown) complete = complete && entry.song();
  boost::shared_ptr<SongManipulationSession> const session = _session.lock();
  boost::unique_lock<boost::recursive_mutex> lock(_viewMutex);
  std::vector<SongEntry> const entries = withGivenIdsLocked(shown);
  if (!complete || !session) {
    // An entry without a song cannot be named to the service: the removal
    // stays in this window only.
    removeEntries(entries);
    return;
  }
  session->recordPlaylistEdit(JournalEntry::playlistRemove(id(), name(), entries),
                              boost::static_pointer_cast<ModifiablePlaylist>(shared_from_this()));
  removeEntries(entries);
}

bool ModifiablePlaylist::moveSongs(std::vector<SongEntry> const& moved,
                                   SongEntry const& after, SongEntry const& before) {
  boost::shared_ptr<SongManipulationSession> const session = _session.lock();
  boost::unique_lock<boost::recursive_mutex> lock(_viewMutex);
  std::vector<SongEntry> const block = withGivenIdsLocked(moved);
  SongEntry const below = withGivenIdLocked(after), above = withGivenIdLocked(before);
  // Resolved once, against the list the user dropped on: the list, the
  // journal's replay and the service then put the block in one place.
  MoveAnchors const anchors = resolveMoveAnchors(songArray()->allEntries(), block, below, above);
  if (!session) return moveEntries(block, anchors.after, anchors.before);
  // A move the list refuses is not sent. The lock keeps a fetch from
  // showing the list between the move and its entry in the journal.
  if (!moveEntries(block, anchors.after, anchors.before)) return false;
  session->recordPlaylistEdit(
      JournalEntry::playlistMove(id(), name(), block, anchors.after, anchors.before),
      boost::static_pointer_cast<ModifiablePlaylist>(shared_from_this()));
  return true;
}

// Replaces the base as a whole; waiting edits survive, since the rebuild replays them over the new
// entries.
void ModifiablePlaylist::setServiceEntries(std::vector<SongEntry> const& entries) {
  boost::unique_lock<boost::recursive_mutex> lock(_viewMutex);
  _base = entries;
  keepBaseOrderLocked();
  refreshViewLocked();
}

// Writes one id per line, so entries e1 and e2 give "e1\ne2\n"; inStoredOrder needs the newline
// after the last id too. The order is that of the base, without waiting edits, and an unchanged
// order is not written again.
void ModifiablePlaylist::keepBaseOrderLocked() {
  std::string order;
  for (SongEntry const& entry : _base) order += entry.entryId() + "\n";
  if (record() && record()->valueForKey(kEntryOrderKey).toString() != order)
    record()->setValueForKey(kEntryOrderKey, Base::AttributeValue(order));
}

// Ranks entries by the line their id has in the kept order. With "b\na\n", b ranks 0 and a ranks
// 1, while an unlisted c gets place.size(), 2, so a, c, b becomes b, a, c. With an empty order all
// entries tie and stable_sort leaves them as they came.
std::vector<SongEntry> ModifiablePlaylist::inStoredOrder(Base::ManagedObject const& record,
                                                         std::vector<SongEntry> entries) {
  std::string const order = record.valueForKey(kEntryOrderKey).toString();
  std::unordered_map<std::string, std::size_t> place;
  std::size_t at = 0;
  for (std::size_t start = 0, end; (end = order.find('\n', start)) != std::string::npos;
       start = end + 1)
    place.emplace(order.substr(start, end - start), at++);
  // Those the order does not name keep their place after those it does.
  std::stable_sort(entries.begin(), entries.end(), [&place](SongEntry const& a, SongEntry const& b) {
    auto const first = place.find(a.entryId());
    auto const second = place.find(b.entryId());
    std::size_t const x = first == place.end() ? place.size() : first->second;
    std::size_t const y = second == place.end() ? place.size() : second->second;
    return x < y;
  });
  return entries;
}

void ModifiablePlaylist::setServiceName(std::string const& name) {
  boost::unique_lock<boost::recursive_mutex> lock(_viewMutex);
  _baseName = name;
  _baseNameKnown = true;
  // A waiting rename outranks the service's name: the new base is kept, but the shown name changes
  // only if the replay gives a different one.
  std::string const shown = replayName(_baseName, waitingEdits());
  if (shown != this->name()) showName(shown);
}

// The edit must be out of the journal by now. The rebuild at the end replays whatever still waits,
// so an add left there would be applied once in the base and once more on top of it.
void ModifiablePlaylist::editTaken(JournalEntry const& edit, std::vector<SongEntry> const& added) {
  boost::unique_lock<boost::recursive_mutex> lock(_viewMutex);
  if (edit.kind == JournalEntry::PlaylistRename) {
    _baseName = edit.text("name");
    _baseNameKnown = true;
  } else if (edit.kind == JournalEntry::PlaylistAdd) {
    _base.insert(_base.end(), added.begin(), added.end());
    std::vector<std::string> const standIns = edit.texts("entryIds");
    if (standIns.size() == added.size())
      for (std::size_t i = 0; i < standIns.size(); ++i)
        _givenEntryIds[standIns[i]] = added[i].entryId();
  } else {
    // Removals and moves change the base through applyListEdit.
    applyListEdit(_base, edit);
  }
  keepBaseOrderLocked();
  refreshViewLocked();
}

SongEntry ModifiablePlaylist::withGivenIdLocked(SongEntry const& entry) const {
  auto const given = _givenEntryIds.find(entry.entryId());
  if (given == _givenEntryIds.end()) return entry;
  // The song stays the one the caller passed; the id alone is exchanged.
  return SongEntry(entry.song(), given->second);
}

std::vector<SongEntry> ModifiablePlaylist::withGivenIdsLocked(
    std::vector<SongEntry> const& entries) const {
  std::vector<SongEntry> named;
  named.reserve(entries.size());
  for (SongEntry const& entry : entries) named.push_back(withGivenIdLocked(entry));
  return named;
}

void ModifiablePlaylist::refreshView() {
  boost::unique_lock<boost::recursive_mutex> lock(_viewMutex);
  refreshViewLocked();
}

void ModifiablePlaylist::refreshViewLocked() {
  std::vector<JournalEntry> const edits = waitingEdits();
  std::vector<SongEntry> const shown = replayListEdits(_base, edits);
  std::vector<SongEntry> const now = songArray()->allEntries();
  // Compares id and song position by position, so that a rebuild which changes nothing does not
  // set the entries again.
  bool same = shown.size() == now.size();
  for (std::size_t i = 0; same && i < shown.size(); ++i)
    same = shown[i].entryId() == now[i].entryId() && shown[i].song() == now[i].song();
  if (!same) setEntries(shown);
  // Until a base name is known _baseName is empty, and replaying from it could blank the stored
  // name.
  if (_baseNameKnown) {
    std::string const name = replayName(_baseName, edits);
    if (name != this->name()) showName(name);
  }
}

void ModifiablePlaylist::showName(std::string const& name) {
  setStoredName(name);
  if (boost::shared_ptr<SongManipulationSession> const session = _session.lock())
    session->playlistNameShown();
}

// Returns a copy made under the lock, as another thread may replace the base right after.
std::vector<SongEntry> ModifiablePlaylist::serviceEntries() const {
  boost::unique_lock<boost::recursive_mutex> lock(_viewMutex);
  return _base;
}

}  // namespace Tulk

#include "core/model/union_song_array.h"

#include <algorithm>
#include <unordered_set>

#include <boost/thread/lock_guard.hpp>
#include <boost/thread/shared_mutex.hpp>
#include <boost/weak_ptr.hpp>

#include "core/base/executor.h"
#include "core/base/shared_from_this.h"
#include "core/model/union_song_intent.h"

namespace Tulk {

boost::shared_ptr<UnionSongArray> UnionSongArray::create() {
  return Base::SharedFromThis<UnionSongArray>().get();
}

UnionSongArray::UnionSongArray() {
  // A union is made for someone who shows it: its keys are prepared ahead
  // of the first sort and keystroke.
  unsorted()->_keysWanted = true;
}

UnionSongArray::~UnionSongArray() {
  // No member change may reach a half-destroyed union.
  _connections.clear();
}

void UnionSongArray::setSongArrays(
    std::vector<boost::shared_ptr<ISongArray>> const& members) {
  boost::weak_ptr<UnionSongArray> const weak = shared_from_this();
  {
    boost::lock_guard<boost::recursive_mutex> lock(_mutex);
    _songArrays.clear();
    for (boost::shared_ptr<ISongArray> const& member : members) {
      // A playlist whose session is gone hands out no list.
      if (member) _songArrays.push_back(member);
    }
    _connections.clear();
    for (boost::shared_ptr<ISongArray> const& member : _songArrays) {
      _connections.push_back(member->changedSignal().connect(
          [weak] {
            boost::shared_ptr<UnionSongArray> const self = weak.lock();
            if (self) self->memberChanged();
          },
          Base::defaultExecutor()));
    }
  }
  // Queued like a member change rather than run here: filling the union of
  // a large library takes far too long for the main thread, where the
  // session manager sets the members. A recomputation that has not started
  // yet reads the new members, so coalescing keeps the result current.
  memberChanged();
}

std::vector<boost::shared_ptr<ISongArray>> UnionSongArray::songArrays() const {
  boost::lock_guard<boost::recursive_mutex> lock(_mutex);
  return _songArrays;
}

void UnionSongArray::memberChanged() {
  // One recomputation running and one queued: the queued one reads the
  // members when it starts, so it sees this change too.
  if (_pendingRecomputes.load() > 1) return;
  ++_pendingRecomputes;
  boost::shared_ptr<UnionSongArray> const self = shared_from_this();
  _executor.addTask([self] {
    self->recompute();
    --self->_pendingRecomputes;
  });
}

void UnionSongArray::recompute() {
  boost::lock_guard<boost::mutex> serial(_recomputeMutex);
  std::vector<boost::shared_ptr<ISongArray>> const members = songArrays();
  std::vector<SongEntry> all;
  for (boost::shared_ptr<ISongArray> const& member : members) {
    std::vector<SongEntry> const entries = member->allEntries();
    // With one member (one account) the union holds exactly that member's
    // entries: it then shares them instead of holding a copy of a whole
    // library.
    if (members.size() == 1) {
      boost::shared_ptr<SortedSongArray> const only =
          boost::dynamic_pointer_cast<SortedSongArray>(member);
      if (only && adoptEntries(*only, entries)) {
        ++_recomputeCount;
        return;
      }
    }
    all.insert(all.end(), entries.begin(), entries.end());
    mergeEntries(entries, true, true);
  }
  // The retain step only removes and notifies: when the union holds
  // exactly the members' entries it would only send a needless notice (a
  // member's search changes no entry), which makes every grouping of the
  // library compute again.
  if (rawSize() != distinctCount(all, members.size())) retainEntries(all);
  ++_recomputeCount;
}

std::size_t UnionSongArray::rawSize() const {
  boost::shared_lock<boost::shared_mutex> lock(unsorted()->_mutex);
  return unsorted()->_entries->size();
}

std::size_t UnionSongArray::distinctCount(std::vector<SongEntry> const& entries,
                                          std::size_t members) {
  // One list never holds an entry id twice.
  if (members <= 1) return entries.size();
  std::unordered_set<std::string> ids;
  ids.reserve(entries.size());
  for (SongEntry const& entry : entries) ids.insert(entry.entryId());
  return ids.size();
}

boost::shared_ptr<ISongArray> UnionSongArray::memberHolding(
    SongEntry const& entry) const {
  for (boost::shared_ptr<ISongArray> const& member : songArrays()) {
    if (member->contains(entry)) return member;
  }
  return boost::shared_ptr<ISongArray>();
}

void UnionSongArray::setFilterPredicate(SongPredicate const& predicate) {
  // The members first: whether the union filters follows theirs.
  for (boost::shared_ptr<ISongArray> const& member : songArrays()) {
    member->setFilterPredicate(predicate);
  }
  SortedSongArray::setFilterPredicate(predicate);
}

void UnionSongArray::setSecondaryFilterPredicate(SongPredicate const& predicate) {
  _secondaryFilterSet = predicate.isSet();
  SortedSongArray::setSecondaryFilterPredicate(predicate);
}

bool UnionSongArray::hasFilter() const {
  if (!filterPredicate().isSet() || _secondaryFilterSet.load())
    return SortedSongArray::hasFilter();
  for (boost::shared_ptr<ISongArray> const& member : songArrays()) {
    boost::shared_ptr<SortedSongArray> const sorted =
        boost::dynamic_pointer_cast<SortedSongArray>(member);
    if (!sorted || sorted->hasFilter()) return true;
  }
  return false;
}

ISongArray::Place UnionSongArray::placeOf(SongEntry const& entry) const {
  Place const place = SortedSongArray::placeOf(entry);
  if (place.index >= 0) return place;
  for (boost::shared_ptr<ISongArray> const& member : songArrays()) {
    if (member->placeOf(entry).index >= 0) return placeBySortOrder(entry);
  }
  return place;
}

std::vector<boost::shared_ptr<ISongIntent>> UnionSongArray::songIntents(
    std::vector<SongEntry> const& selection, std::string const& column) const {
  std::vector<boost::shared_ptr<ISongArray>> asked;
  std::vector<boost::shared_ptr<ISongIntent>> gathered;
  for (SongEntry const& entry : selection) {
    boost::shared_ptr<ISongArray> const member = memberHolding(entry);
    if (!member || std::find(asked.begin(), asked.end(), member) != asked.end()) {
      continue;
    }
    asked.push_back(member);
    std::vector<boost::shared_ptr<ISongIntent>> const intents =
        member->songIntents(selection, column);
    gathered.insert(gathered.end(), intents.begin(), intents.end());
  }
  // One union intent per name, in the order the names first appear.
  std::vector<boost::shared_ptr<ISongIntent>> result;
  while (!gathered.empty()) {
    std::string const name = gathered.front()->name();
    std::vector<boost::shared_ptr<ISongIntent>> group;
    std::vector<boost::shared_ptr<ISongIntent>> rest;
    for (boost::shared_ptr<ISongIntent> const& intent : gathered) {
      (intent->name() == name ? group : rest).push_back(intent);
    }
    result.push_back(boost::shared_ptr<ISongIntent>(new UnionSongIntent(group)));
    gathered.swap(rest);
  }
  return result;
}

std::vector<std::pair<std::string, std::vector<boost::shared_ptr<ISongIntent>>>>
UnionSongArray::groupedSongIntents(std::vector<SongEntry> const& selection) const {
  std::vector<boost::shared_ptr<ISongArray>> asked;
  std::vector<std::pair<std::string, std::vector<boost::shared_ptr<ISongIntent>>>>
      result;
  for (SongEntry const& entry : selection) {
    boost::shared_ptr<ISongArray> const member = memberHolding(entry);
    if (!member || std::find(asked.begin(), asked.end(), member) != asked.end()) {
      continue;
    }
    asked.push_back(member);
    auto const groups = member->groupedSongIntents(selection);
    result.insert(result.end(), groups.begin(), groups.end());
  }
  return result;
}

std::string UnionSongArray::placeholderText() const {
  std::string text;
  for (boost::shared_ptr<ISongArray> const& member : songArrays()) {
    text = member->placeholderText();
    if (text.empty()) return std::string();
  }
  return text;
}

}  // namespace Tulk

#include "core/model/raw_list_edit.h"

#include <algorithm>
#include <set>
#include <string>

#include <boost/make_shared.hpp>

#include "core/model/raw_list_keys.h"

namespace Tulk {

namespace {

// Whether a merge that updates changed songs replaces stored's song with
// given's.
bool replacesSong(SongEntry const& given, SongEntry const& stored) {
  boost::shared_ptr<ISong> const& a = given.song();
  boost::shared_ptr<ISong> const& b = stored.song();
  if (a == b) return false;
  return a && b ? !a->hasSameValues(*b) : true;
}

// Whether merging merged into held (append, update changed) and then
// retaining only merged's entries leaves merged itself, song for song:
// the entries of held that merged also has must, in held's order, be
// merged's first ones, each with merged's song or one the merge replaces.
bool mergeAndRetainGive(std::vector<SongEntry> const& held,
                        std::vector<SongEntry> const& merged) {
  if (&held == &merged) return true;
  std::size_t next = 0;
  SongEntryIndex mergedIndex;
  bool indexed = false;
  for (SongEntry const& entry : held) {
    if (next < merged.size() && merged[next].entryId() == entry.entryId()) {
      if (merged[next].song() != entry.song() && !replacesSong(merged[next], entry)) return false;
      ++next;
      continue;
    }
    // Only entries that merged lacks (which the retain drops) may stand
    // between.
    if (!indexed) {
      mergedIndex.rebuild(merged);
      indexed = true;
    }
    if (mergedIndex.find(entry.entryId(), merged) != SongEntryIndex::kAbsent) return false;
  }
  return true;
}

}  // namespace

RawListEdit::RawListEdit(boost::shared_ptr<SortedSongArray::Unsorted> const& raw)
    : _raw(raw), _lock(raw->_mutex) {}

RawListEdit::~RawListEdit() {}

std::vector<SongEntry>& RawListEdit::editableEntries() {
  if (_raw->_entries.use_count() > 1)
    _raw->_entries = boost::make_shared<std::vector<SongEntry>>(*_raw->_entries);
  return *_raw->_entries;
}

bool RawListEdit::merge(std::vector<SongEntry> const& entries, bool append,
                        bool updateChanged) {
  SortedSongArray::Unsorted& raw = *_raw;
  bool changed = false;
  if (!append) {
    // A new vector rather than a copy to empty, when a view reads the
    // present one.
    if (raw._entries.use_count() > 1) raw._entries = boost::make_shared<std::vector<SongEntry>>();
    raw._entries->clear();
    raw._entryIndex.clear();
    raw._entryIndexStale = false;
    changed = true;
  }
  SongEntryIndex& index = raw.entryIndex();
  // Made editable at the first change only: an edit that changes nothing
  // copies nothing.
  std::vector<SongEntry>* editable = nullptr;
  auto list = [&]() -> std::vector<SongEntry>& {
    if (!editable) editable = &editableEntries();
    return *editable;
  };
  // For the songs' keys only: without their entry ids, which would be
  // copied for nothing.
  std::vector<SongEntry> added;
  for (SongEntry const& entry : entries) {
    std::uint32_t const position = index.find(entry.entryId(), *raw._entries);
    if (position == SongEntryIndex::kAbsent) {
      std::vector<SongEntry>& grown = list();
      // A long list filled at once grows once, a list filled page by page
      // still by doubling.
      if (grown.size() == grown.capacity())
        grown.reserve(std::max(grown.size() + entries.size(), 2 * grown.size()));
      grown.push_back(entry);
      index.insert(static_cast<std::uint32_t>(grown.size() - 1), grown);
      added.emplace_back(entry.song(), std::string());
      changed = true;
      continue;
    }
    if (!updateChanged || !replacesSong(entry, (*raw._entries)[position])) continue;
    list()[position] = entry;
    added.emplace_back(entry.song(), std::string());
    changed = true;
  }
  // In the same hold as the change: keys of the old entries must never
  // count as the new entries' keys.
  if (changed) ++raw._editVersion;
  prepareKeys(_raw, std::move(added));
  return changed;
}

bool RawListEdit::adopt(boost::shared_ptr<std::vector<SongEntry> const> const& whole) {
  SortedSongArray::Unsorted& raw = *_raw;
  std::vector<SongEntry> const& held = *raw._entries;
  if (!mergeAndRetainGive(held, *whole)) return false;
  if (raw._entries == whole) return true;
  // The songs that are new here, or new songs of entries held, for their
  // keys.
  std::vector<SongEntry> added;
  std::size_t const common = std::min(held.size(), whole->size());
  for (std::size_t i = 0; i < whole->size(); ++i) {
    if (i >= common || held[i].entryId() != (*whole)[i].entryId() ||
        held[i].song() != (*whole)[i].song())
      added.push_back((*whole)[i]);
  }
  bool const changed = !added.empty() || held.size() != whole->size();
  raw._entries = boost::const_pointer_cast<std::vector<SongEntry>>(whole);
  raw._entryIndex.clear();
  raw._entryIndexStale = true;
  if (changed) ++raw._editVersion;
  prepareKeys(_raw, std::move(added));
  return true;
}

void RawListEdit::dropEntries(std::vector<bool> const& doomed) {
  std::vector<SongEntry>& list = editableEntries();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (doomed[i]) continue;
    if (kept != i) list[kept] = std::move(list[i]);
    ++kept;
  }
  list.resize(kept);
  _raw->_entryIndexStale = true;
}

void RawListEdit::remove(std::vector<SongEntry> const& entries) {
  SortedSongArray::Unsorted& raw = *_raw;
  SongEntryIndex const& index = raw.entryIndex();
  std::vector<bool> doomed(raw._entries->size(), false);
  bool any = false;
  for (SongEntry const& entry : entries) {
    std::uint32_t const position = index.find(entry.entryId(), *raw._entries);
    if (position == SongEntryIndex::kAbsent) continue;
    doomed[position] = true;
    any = true;
  }
  if (any) dropEntries(doomed);
  ++raw._editVersion;
}

void RawListEdit::retain(std::vector<SongEntry> const& entries) {
  SortedSongArray::Unsorted& raw = *_raw;
  SongEntryIndex kept;
  kept.rebuild(entries);
  std::vector<SongEntry> const& list = *raw._entries;
  std::vector<bool> doomed(list.size(), false);
  bool any = false;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (kept.find(list[i].entryId(), entries) != SongEntryIndex::kAbsent) continue;
    doomed[i] = true;
    any = true;
  }
  if (any) dropEntries(doomed);
  ++raw._editVersion;
}

bool RawListEdit::move(std::vector<SongEntry> const& moved, SongEntry const& after,
                       SongEntry const& before) {
  SortedSongArray::Unsorted& raw = *_raw;
  std::vector<SongEntry> const& list = *raw._entries;
  SongEntryIndex const& present = raw.entryIndex();
  bool const useAfter = after.valid();
  bool const useBefore = !useAfter && before.valid();
  if (useAfter && present.find(after.entryId(), list) == SongEntryIndex::kAbsent) return false;
  if (useBefore && present.find(before.entryId(), list) == SongEntryIndex::kAbsent) return false;
  if (list.empty()) return false;

  std::set<std::string> movedIds;
  for (SongEntry const& entry : moved) movedIds.insert(entry.entryId());
  auto stays = [&movedIds](SongEntry const& e) { return !movedIds.count(e.entryId()); };

  // The anchor, as the nearest entry that stays: an anchor that is itself
  // moved would otherwise carry the block to the end of the list.
  std::ptrdiff_t anchor = -1;
  if (useAfter || useBefore) {
    std::string const& anchorId = useAfter ? after.entryId() : before.entryId();
    std::ptrdiff_t i = 0;
    while (list[static_cast<std::size_t>(i)].entryId() != anchorId) ++i;
    if (useAfter) {
      while (i >= 0 && !stays(list[static_cast<std::size_t>(i)])) --i;
    } else {
      std::ptrdiff_t const end = static_cast<std::ptrdiff_t>(list.size());
      while (i < end && !stays(list[static_cast<std::size_t>(i)])) ++i;
    }
    anchor = i;
  }

  std::vector<SongEntry> staying, block;
  for (SongEntry const& entry : list) (stays(entry) ? staying : block).push_back(entry);
  if (block.empty()) return false;

  // Where the block goes among the staying entries.
  std::size_t insertAt = staying.size();
  if (useAfter || useBefore) {
    // Staying entries in front of the anchor's place in the old list.
    std::size_t stayingBefore = 0;
    std::size_t const limit = static_cast<std::size_t>(std::max<std::ptrdiff_t>(anchor, 0));
    for (std::size_t i = 0; i < limit && i < list.size(); ++i)
      if (stays(list[i])) ++stayingBefore;
    if (useAfter) {
      // After the anchor itself; -1 (nothing stays in front) means first.
      insertAt = anchor < 0 ? 0 : stayingBefore + 1;
    } else {
      // In front of the anchor; past the end means last.
      insertAt = stayingBefore;
    }
  }
  staying.insert(staying.begin() + static_cast<std::ptrdiff_t>(insertAt), block.begin(),
                 block.end());
  // The new order is a new vector: a view may still read the old one.
  raw._entries = boost::make_shared<std::vector<SongEntry>>(std::move(staying));
  raw._entryIndexStale = true;
  ++raw._editVersion;
  return true;
}

}  // namespace Tulk

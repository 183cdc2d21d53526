/*
 * Finds positions by hashing an id and stepping through neighbouring slots, wrapping at the end,
 * until the id or a free slot turns up. The table is kept at most half full, so a free slot exists
 * and each search ends. Single entries are never removed, so a free slot proves absence.
 */
#include "core/model/song_entry_index.h"

#include <functional>

namespace Tulk {

std::uint32_t SongEntryIndex::hashOf(std::string const& id) {
  std::size_t const hash = std::hash<std::string>()(id);
  // Both halves count: the table's mask takes the low bits.
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

std::uint32_t SongEntryIndex::find(std::string const& id,
                                   std::vector<SongEntry> const& entries) const {
  return find(hashOf(id), id, entries);
}

std::uint32_t SongEntryIndex::find(std::uint32_t hash, std::string const& id,
                                   std::vector<SongEntry> const& entries) const {
  if (_slots.empty()) return kAbsent;
  std::size_t const mask = _slots.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot const& slot = _slots[i];
    if (slot.position == kAbsent) return kAbsent;
    // The stored hash is compared first, so most foreign slots are passed without touching their
    // entry.
    if (slot.hash == hash && entries[slot.position].entryId() == id) return slot.position;
  }
}

void SongEntryIndex::insert(std::uint32_t position, std::vector<SongEntry> const& entries) {
  // Must come before place, which needs a table with a free slot.
  reserve(_count + 1);
  place(hashOf(entries[position].entryId()), position);
  ++_count;
}

void SongEntryIndex::rebuild(std::vector<SongEntry> const& entries) {
  _slots.clear();
  _count = 0;
  reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::uint32_t const hash = hashOf(entries[i].entryId());
    // Skips repeated ids, so the first position wins and _count is the number of distinct ids.
    if (find(hash, entries[i].entryId(), entries) != kAbsent) continue;
    place(hash, static_cast<std::uint32_t>(i));
    ++_count;
  }
}

void SongEntryIndex::clear() {
  std::vector<Slot>().swap(_slots);
  _count = 0;
}

void SongEntryIndex::place(std::uint32_t hash, std::uint32_t position) {
  std::size_t const mask = _slots.size() - 1;
  std::size_t i = hash & mask;
  while (_slots[i].position != kAbsent) i = (i + 1) & mask;
  _slots[i] = Slot{hash, position};
}

void SongEntryIndex::reserve(std::size_t count) {
  // With 16 slots, 8 entries fit; a ninth needs 18 and doubles the table to 32.
  if (count * 2 <= _slots.size()) return;
  std::size_t size = _slots.empty() ? 16 : _slots.size();
  while (count * 2 > size) size *= 2;
  std::vector<Slot> old(size, Slot{0, kAbsent});
  old.swap(_slots);
  // A new size means a new mask, so each position is placed afresh, from its stored hash and
  // without the entries.
  for (Slot const& slot : old)
    if (slot.position != kAbsent) place(slot.hash, slot.position);
}

}  // namespace Tulk

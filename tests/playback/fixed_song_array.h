// A song list of given entries in a fixed order, for player tests; it
// records the player's notices of how many entries follow the current one.
#ifndef TULK_TESTS_PLAYBACK_FIXED_SONG_ARRAY_H_
#define TULK_TESTS_PLAYBACK_FIXED_SONG_ARRAY_H_

#include <mutex>
#include <vector>

#include "core/model/song_array.h"

namespace Tulk {

class FixedSongArray : public ISongArray {
 public:
  explicit FixedSongArray(std::vector<SongEntry> const& entries) : _entries(entries) {}

  std::uint64_t count() const override { return _entries.size(); }
  bool contains(SongEntry const& entry) const override { return indexOf(entry) >= 0; }
  // An index at or past the end gives a default SongEntry instead of reading outside the vector;
  // with three entries, index 3 takes that branch.
  SongEntry entryAt(std::uint64_t index) const override {
    return index < _entries.size() ? _entries[index] : SongEntry();
  }
  // Linear search by entry equality: the lowest index wins when an entry is listed twice, and -1
  // means absent, which is what contains() tests for.
  std::int64_t indexOf(SongEntry const& entry) const override {
    for (size_t i = 0; i < _entries.size(); ++i) {
      if (_entries[i] == entry) return static_cast<std::int64_t>(i);
    }
    return -1;
  }
  // Refreshing, filtering and sorting do nothing, so the indexes a test relies on stay valid
  // whatever is requested.
  void refresh() override {}
  void setFilterPredicate(SongPredicate const&) override {}
  void setSortDescriptors(SortDescriptors const&) override {}
  void entriesRemaining(std::uint64_t remaining) override {
    std::lock_guard<std::mutex> lock(_mutex);
    _remainingNotices.push_back(remaining);
  }
  std::vector<SongEntry> allEntries() const override { return _entries; }
  std::vector<SongEntry> entriesCopy() const override { return _entries; }
  Base::Connector<Base::EventSignal> changedSignal() override {
    return Base::connector(_changed);
  }
  SongEntryRange entries() const override { return SongEntryRange(_entries); }

  // Returns a copy made under the lock, so a test can inspect it while another thread is still
  // adding notices.
  std::vector<std::uint64_t> remainingNotices() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _remainingNotices;
  }

 private:
  // Const, so lookups need no lock; _mutex guards only _remainingNotices.
  std::vector<SongEntry> const _entries;
  Base::EventSignal _changed;
  std::mutex _mutex;
  std::vector<std::uint64_t> _remainingNotices;
};

}  // namespace Tulk

#endif  // TULK_TESTS_PLAYBACK_FIXED_SONG_ARRAY_H_

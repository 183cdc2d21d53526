/*
 * Sorts songs by turning each sort rule into one unsigned 32-bit key per row, so that ordering two
 * rows means comparing short runs of integers. The sorting methods pass their rows to order(),
 * which has gatherKeys() build the key rows through gatherRange() and returns a permutation of row
 * numbers; the callers then move entries or row numbers into that order. before() answers the same
 * question for two entries by reading their songs directly. Both ways work from the rules set up
 * in the constructor and must agree on missing songs, NaN and empty texts.
 */
#include "core/model/song_order.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <numeric>
#include <unordered_map>

#include "core/base/background_executor.h"
#include "core/model/music_sort.h"
#include "core/model/song_keys.h"

namespace Tulk {

namespace {



// An entry without a song counts as 0 here and as the empty text in textOf(), the same values
// gatherRange() uses for a row without keys.
float numberOf(SongEntry const& entry, std::string const& key) {
  return entry.song() ? entry.song()->floatForKey(key) : 0.0f;
}

std::string textOf(SongEntry const& entry, std::string const& key) {
  return entry.song() ? entry.song()->stringForKey(key) : std::string();
}

// -1 when a comes first, 1 when b does, 0 when neither.
int compareNumbers(float a, float b, bool ascending) {
  bool aNan = std::isnan(a), bNan = std::isnan(b);
  // Decided before the direction is looked at. Otherwise, descending, NaN against 5 and 5 against
  // NaN would both give -1, each claiming to come first, and the order would no longer be a strict
  // weak one.
  if (aNan || bNan) return aNan == bNan ? 0 : (aNan ? 1 : -1);
  if (a == b) return 0;
  // Example: a = 2, b = 5 descending gives (true == false), so 1, and b comes first.
  return (a < b) == ascending ? -1 : 1;
}

// A float as an unsigned key in the rule's order: equal floats (0 and -0)
// give one key, a NaN the last key in either direction.
std::uint32_t numberKey(float value, bool ascending) {
  std::uint32_t const ordered = SongKeyTable::numberKey(value);
  return ascending ? ordered : SongKeyTable::descendingNumber(ordered);
}

// A text's rank as an unsigned key: empty texts last ascending, first
// descending.
std::uint32_t textKey(std::uint32_t id, std::vector<std::uint32_t> const& ranks,
                      bool ascending) {
  std::uint32_t const ordered = SongKeyTable::textKey(id, ranks);
  return ascending ? ordered : SongKeyTable::descendingText(ordered);
}

}  // namespace

bool SongOrder::isNumericKey(std::string const& key) { return SongKeys::numericIndex(key) >= 0; }

SongOrder::SongOrder(SortDescriptors const& descriptors) {
  for (auto const& descriptor : descriptors) {
    std::string const& key = descriptor.first;
    // Every rule starts out as a text rule; the tests below turn it into a position or numeric
    // rule. "position" is tested first, so it never becomes a sort key.
    Rule rule{key, descriptor.second, kText, SongKeys::textIndex(key)};
    if (key == "position") {
      rule.kind = kPosition;
    } else if (isNumericKey(key)) {
      rule.kind = kNumeric;
      rule.column = SongKeys::numericIndex(key);
    }
    // This count is also the width of a key row, so it must grow for exactly those rules that
    // gatherRange() and gatherKeys() do not skip.
    if (rule.kind != kPosition) ++_keyCount;
    if (rule.kind == kText && rule.column < 0) _keysSuffice = false;
    _rules.push_back(rule);
  }
}

bool SongOrder::before(SongEntry const& a, SongEntry const& b) const {
  for (Rule const& rule : _rules) {
    int order = 0;
    if (rule.kind == kNumeric) {
      order = compareNumbers(numberOf(a, rule.key), numberOf(b, rule.key), rule.ascending);
    } else if (rule.kind == kText) {
      // Descending swaps the two arguments instead of negating the result, so texts of which
      // neither is lower still give 0 and leave the decision to the next rule.
      std::string x = textOf(a, rule.key), y = textOf(b, rule.key);
      if (rule.ascending) {
        order = MusicSort::lowerThan(x, y) ? -1 : (MusicSort::lowerThan(y, x) ? 1 : 0);
      } else {
        order = MusicSort::lowerThan(y, x) ? -1 : (MusicSort::lowerThan(x, y) ? 1 : 0);
      }
    }
    if (order != 0) return order < 0;
  }
  // A tie under every rule must give false both ways, as a strict weak order requires.
  return false;
}

// Fills the keys of rows [begin, end). From a table, every key of the
// common columns is final here; otherwise text rules of the common columns
// get the text's dictionary id (ranks replace them once every id is known)
// and other text rules get nothing yet.
void SongOrder::gatherRange(Input const& input, std::uint32_t const* index, std::size_t begin,
                            std::size_t end, std::vector<std::uint32_t>& keys) const {
  if (input.table) {
    std::size_t k = 0;
    for (Rule const& rule : _rules) {
      if (rule.kind == kPosition) continue;
      // Points at the k-th key of row begin and then steps one row at a time. With _keyCount 3,
      // begin 2 and k 1 it writes slots 7, 10, 13 and so on.
      std::uint32_t* out = &keys[begin * _keyCount + k];
      if (rule.kind == kNumeric || rule.column >= 0) {
        bool const numeric = rule.kind == kNumeric;
        std::uint32_t const* column = numeric ? input.table->numericColumn(rule.column)
                                              : input.table->textColumn(rule.column);
        for (std::size_t i = begin; i < end; ++i, out += _keyCount) {
          std::uint32_t const key = column[index ? index[i] : i];
          *out = rule.ascending ? key
                                : (numeric ? SongKeyTable::descendingNumber(key)
                                           : SongKeyTable::descendingText(key));
        }
      } else {
        // Only a placeholder: gatherKeys() writes the real key once it has read and ranked the
        // texts.
        for (std::size_t i = begin; i < end; ++i, out += _keyCount) *out = 0;
      }
      ++k;
    }
    return;
  }
  for (std::size_t i = begin; i < end; ++i) {
    std::size_t const position = index ? index[i] : i;
    SongEntry const& entry = input.entries[position];
    // Owns keys made just for this row, so that the plain pointer taken below stays valid until
    // the row is written.
    boost::shared_ptr<SongKeys const> made;
    if (!input.keys && entry.song()) made = SongKeys::of(*entry.song());
    SongKeys const* const row = input.keys ? (*input.keys)[position].get() : made.get();
    // Output goes by sort row i, while input is read by entry position. With index {7, 3}, entry 7
    // fills key row 0 and entry 3 fills key row 1.
    std::uint32_t* out = &keys[i * _keyCount];
    for (Rule const& rule : _rules) {
      if (rule.kind == kPosition) continue;
      if (rule.kind == kNumeric) {
        *out++ = numberKey(row ? row->number(rule.column) : 0.0f, rule.ascending);
      } else if (rule.column >= 0) {
        *out++ = row ? row->textId(rule.column) : SongKeys::kEmptyText;
      } else {
        *out++ = 0;
      }
    }
  }
}

std::vector<std::uint32_t> SongOrder::gatherKeys(Input const& input, std::uint32_t const* index,
                                                 std::size_t count) const {
  std::vector<std::uint32_t> keys(count * _keyCount);
  // With keys or a table at hand there is nothing to make, so one thread gathers whatever the
  // count.
  if (input.keys || input.table || count < kParallelSortMinimum) {
    gatherRange(input, index, 0, count, keys);
  } else {
    // Making a song's keys for the first time reads its values, which any
    // thread may do: the second half is gathered on a background thread.
    std::size_t const half = count / 2;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    // The task holds references to this call's locals, so the function must not return before done
    // is set. Both threads may write to keys without a lock because their row ranges, [0, half)
    // and [half, count), do not overlap and the vector is already at full size.
    Base::BackgroundExecutor::instance().addTask([&] {
      gatherRange(input, index, half, count, keys);
      std::lock_guard<std::mutex> lock(mutex);
      done = true;
      // Notified with the lock still held, so the waiting thread cannot return and destroy the
      // condition variable while it is being signalled.
      finished.notify_all();
    });
    gatherRange(input, index, 0, half, keys);
    std::unique_lock<std::mutex> lock(mutex);
    finished.wait(lock, [&done] { return done; });
  }

  std::size_t k = 0;
  for (Rule const& rule : _rules) {
    if (rule.kind == kPosition) continue;
    if (rule.kind == kText && rule.column >= 0 && !input.table) {
      // Ranked after gathering, so the ranks cover every id seen.
      boost::shared_ptr<std::vector<std::uint32_t> const> const ranks =
          SongKeys::ranks(rule.column);
      for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t& key = keys[i * _keyCount + k];
        key = textKey(key, *ranks, rule.ascending);
      }
    } else if (rule.kind == kText && rule.column < 0) {
      // A key outside the common columns: each distinct text is collated
      // once, and the texts ranked for this sort alone.
      std::unordered_map<std::string, std::uint32_t> ids;
      // Indexed by the ids handed out below: texts "b", "a", "b" get ids 0, 1, 0 and leave two
      // collation keys.
      std::vector<std::string> collationKeys;
      for (std::size_t i = 0; i < count; ++i) {
        // Reads the song itself, so input.entries must be set for such a rule even when keys or a
        // table are given.
        std::string text = textOf(input.entries[index ? index[i] : i], rule.key);
        std::uint32_t id = SongKeys::kEmptyText;
        if (!text.empty()) {
          // The text may have been moved from after this call, which is why the collation key is
          // built from the string stored in the map.
          auto const added = ids.emplace(std::move(text),
                                         static_cast<std::uint32_t>(collationKeys.size()));
          if (added.second)
            collationKeys.push_back(MusicSort::collationKey(MusicSort::strip(added.first->first)));
          id = added.first->second;
        }
        keys[i * _keyCount + k] = id;
      }
      std::vector<std::uint32_t> byKey(collationKeys.size());
      std::iota(byKey.begin(), byKey.end(), 0u);
      std::sort(byKey.begin(), byKey.end(), [&collationKeys](std::uint32_t a, std::uint32_t b) {
        return collationKeys[a] < collationKeys[b];
      });
      std::vector<std::uint32_t> ranks(collationKeys.size());
      std::uint32_t rank = 0;
      for (std::size_t i = 0; i < byKey.size(); ++i) {
        // Texts with equal collation keys share a rank, so that the next rule can decide between
        // them. Collation keys {"m", "c", "c"} for ids 0, 1, 2 give ranks {1, 0, 0}.
        if (i > 0 && collationKeys[byKey[i]] != collationKeys[byKey[i - 1]]) ++rank;
        ranks[byKey[i]] = rank;
      }
      for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t& key = keys[i * _keyCount + k];
        key = textKey(key, ranks, rule.ascending);
      }
    }
    // Numeric rules advance k as well, although their keys are already final, to stay in step with
    // the columns gatherRange() wrote.
    ++k;
  }
  return keys;
}

std::vector<std::uint32_t> SongOrder::order(Input const& input, std::uint32_t const* index,
                                            std::size_t count, std::size_t wanted) const {
  std::vector<std::uint32_t> permutation(count);
  std::iota(permutation.begin(), permutation.end(), 0u);
  // Without a rule that tells rows apart, the rows keep the order they came in.
  if (_keyCount == 0 || count < 2) return permutation;
  std::vector<std::uint32_t> const keys = gatherKeys(input, index, count);
  std::size_t const width = _keyCount;
  std::uint32_t const* const table = keys.data();
  // Compares two key rows from the first rule on; the first differing key decides. Rows with equal
  // keys end up in no particular order, as neither sort below is stable.
  auto less = [table, width](std::uint32_t a, std::uint32_t b) {
    std::uint32_t const* x = table + a * width;
    std::uint32_t const* y = table + b * width;
    for (std::size_t k = 0; k < width; ++k)
      if (x[k] != y[k]) return x[k] < y[k];
    return false;
  };
  if (wanted >= count) {
    std::sort(permutation.begin(), permutation.end(), less);
  } else {
    std::partial_sort(permutation.begin(),
                      permutation.begin() + static_cast<std::ptrdiff_t>(wanted),
                      permutation.end(), less);
  }
  return permutation;
}

void SongOrder::sort(std::vector<SongEntry>& entries) const {
  partialSort(entries, 0, entries.size());
}

void SongOrder::partialSort(std::vector<SongEntry>& entries, std::size_t from,
                            std::size_t to) const {
  if (from >= entries.size() || to <= from) return;
  // Example: 10 entries with from 4 and to 50 give to = 10 and count = 6; all 6 are wanted, so
  // order() sorts the tail completely.
  to = std::min(to, entries.size());
  std::size_t const count = entries.size() - from;
  Input input;
  // Row 0 is now entries[from], so the permutation counts from there and from is added back when
  // entries are moved.
  input.entries = entries.data() + from;
  std::vector<std::uint32_t> const permutation = order(input, nullptr, count, to - from);
  std::vector<SongEntry> sorted;
  sorted.reserve(count);
  // Each row number occurs once in the permutation, so no entry is moved out twice.
  for (std::uint32_t i : permutation) sorted.push_back(std::move(entries[from + i]));
  std::move(sorted.begin(), sorted.end(), entries.begin() + static_cast<std::ptrdiff_t>(from));
}

void SongOrder::partialSortRows(Input const& input, std::vector<std::uint32_t>& rows,
                                std::size_t from, std::size_t to) const {
  if (from >= rows.size() || to <= from) return;
  to = std::min(to, rows.size());
  std::size_t const count = rows.size() - from;
  // Points into rows itself, so rows must stay unchanged until sorted is complete. Rows {7, 3, 9}
  // with from 1 and permutation {1, 0} give sorted {9, 3} and finally {7, 9, 3}.
  std::uint32_t const* const index = rows.data() + from;
  std::vector<std::uint32_t> const permutation = order(input, index, count, to - from);
  std::vector<std::uint32_t> sorted;
  sorted.reserve(count);
  for (std::uint32_t i : permutation) sorted.push_back(index[i]);
  std::copy(sorted.begin(), sorted.end(), rows.begin() + static_cast<std::ptrdiff_t>(from));
}

}  // namespace Tulk

#include "core/model/song_order.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <numeric>
#include <unordered_map>

#include "core/base/background_executor.h"
#include "core/model/music_sort.h"

namespace Tulk {

namespace {

float numberOf(SongEntry const& entry, std::string const& key) {
  return entry.song() ? entry.song()->floatForKey(key) : 0.0f;
}

std::string textOf(SongEntry const& entry, std::string const& key) {
  return entry.song() ? entry.song()->stringForKey(key) : std::string();
}

// -1 when a comes first, 1 when b does, 0 when neither.
int compareNumbers(float a, float b, bool ascending) {
  bool aNan = std::isnan(a), bNan = std::isnan(b);
  if (aNan || bNan) return aNan == bNan ? 0 : (aNan ? 1 : -1);
  if (a == b) return 0;
  return (a < b) == ascending ? -1 : 1;
}

}  // namespace

// Keys read from the songs on first use, one column per rule, allocated
// only when a comparison first needs that rule. Each distinct text is
// collated once; an entry keeps the first eight bytes of its collation key
// inline, so most comparisons are decided without following a pointer, and
// entries with the same text share an id that decides equality at once.
class SongOrder::KeyTable {
 public:
  KeyTable(std::vector<Rule> const& rules, SongEntry const* entries, std::size_t count)
      : _rules(rules), _entries(entries), _count(count), _columns(rules.size()) {}

  // a and b are indexes into the entries.
  bool before(std::size_t a, std::size_t b) {
    for (std::size_t r = 0; r < _rules.size(); ++r) {
      int order = compareOn(r, a, b);
      if (order != 0) return order < 0;
    }
    return false;
  }

  // Sorts the indexes completely, one rule at a time: the range by the
  // first rule, then each run of ties by the next. Each pass reads one
  // column only, which keeps the work in the cache, and later rules are
  // read only for entries that tie on the earlier ones.
  void sortByRules(std::size_t* begin, std::size_t* end, std::size_t rule) {
    while (rule < _rules.size() && _rules[rule].kind == kPosition) ++rule;
    if (end - begin < 2 || rule >= _rules.size()) return;
    std::sort(begin, end, [this, rule](std::size_t a, std::size_t b) {
      return compareOn(rule, a, b) < 0;
    });
    std::size_t* run = begin;
    for (std::size_t* i = begin + 1; i <= end; ++i) {
      if (i == end || compareOn(rule, *run, *i) != 0) {
        sortByRules(run, i, rule + 1);
        run = i;
      }
    }
  }

  // Like before, for entry a of this table and entry b of other, a table
  // over other entries under the same rules.
  bool beforeAcross(std::size_t a, KeyTable& other, std::size_t b) {
    for (std::size_t r = 0; r < _rules.size(); ++r) {
      Rule const& rule = _rules[r];
      if (rule.kind == kPosition) continue;
      Column& mine = columnFor(r);
      Column& theirs = other.columnFor(r);
      int order;
      if (rule.kind == kNumeric) {
        order = compareNumbers(number(mine, r, a), other.number(theirs, r, b), rule.ascending);
      } else {
        TextCell const& x = text(mine, r, a);
        TextCell const& y = other.text(theirs, r, b);
        if (x.id == kEmpty || y.id == kEmpty) {
          order = x.id == y.id ? 0 : (x.id == kEmpty ? 1 : -1);
        } else if (x.prefix != y.prefix) {
          order = x.prefix < y.prefix ? -1 : 1;
        } else {
          // Ids are this table's own: only the keys compare across tables.
          order = mine.keys[static_cast<std::size_t>(x.id)].compare(
              theirs.keys[static_cast<std::size_t>(y.id)]);
          order = order < 0 ? -1 : (order > 0 ? 1 : 0);
        }
        if (!rule.ascending) order = -order;
      }
      if (order != 0) return order < 0;
    }
    return false;
  }

 private:
  // -1 when a comes first under the rule, 1 when b does, 0 when neither.
  int compareOn(std::size_t r, std::size_t a, std::size_t b) {
    Rule const& rule = _rules[r];
    if (rule.kind == kPosition) return 0;
    Column& column = columnFor(r);
    if (rule.kind == kNumeric)
      return compareNumbers(number(column, r, a), number(column, r, b), rule.ascending);
    TextCell const& x = text(column, r, a);
    TextCell const& y = text(column, r, b);
    if (x.id == y.id) return 0;
    int order;
    if (x.id == kEmpty || y.id == kEmpty) {
      order = x.id == kEmpty ? 1 : -1;
    } else if (x.prefix != y.prefix) {
      order = x.prefix < y.prefix ? -1 : 1;
    } else {
      order = column.keys[static_cast<std::size_t>(x.id)].compare(
          column.keys[static_cast<std::size_t>(y.id)]);
      order = order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    return rule.ascending ? order : -order;
  }

  static constexpr std::int32_t kUnknown = -1;
  static constexpr std::int32_t kEmpty = -2;

  struct TextCell {
    std::int32_t id = kUnknown;
    std::uint64_t prefix = 0;  // the key's first bytes, big-endian, zero-padded
  };

  struct Column {
    bool allocated = false;
    std::vector<float> numbers;
    std::vector<char> numberReady;
    std::vector<TextCell> texts;
    std::unordered_map<std::string, std::int32_t> idsByValue;
    std::vector<std::string> keys;  // collation keys of the stripped texts
  };

  Column& columnFor(std::size_t rule) {
    Column& column = _columns[rule];
    if (!column.allocated) {
      if (_rules[rule].kind == kNumeric) {
        column.numbers.resize(_count);
        column.numberReady.resize(_count, 0);
      } else {
        column.texts.resize(_count);
      }
      column.allocated = true;
    }
    return column;
  }

  float number(Column& column, std::size_t rule, std::size_t index) {
    if (!column.numberReady[index]) {
      column.numbers[index] = numberOf(_entries[index], _rules[rule].key);
      column.numberReady[index] = 1;
    }
    return column.numbers[index];
  }

  // Collation keys hold no zero byte, so zero padding keeps their order.
  static std::uint64_t prefixOf(std::string const& key) {
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i) {
      prefix <<= 8;
      if (i < key.size()) prefix |= static_cast<unsigned char>(key[i]);
    }
    return prefix;
  }

  TextCell const& text(Column& column, std::size_t rule, std::size_t index) {
    TextCell& cell = column.texts[index];
    if (cell.id != kUnknown) return cell;
    std::string value = textOf(_entries[index], _rules[rule].key);
    if (value.empty()) {
      cell.id = kEmpty;
      return cell;
    }
    auto known = column.idsByValue.find(value);
    if (known != column.idsByValue.end()) {
      cell.id = known->second;
    } else {
      cell.id = static_cast<std::int32_t>(column.keys.size());
      column.keys.push_back(MusicSort::collationKey(MusicSort::strip(value)));
      column.idsByValue.emplace(std::move(value), cell.id);
    }
    cell.prefix = prefixOf(column.keys[static_cast<std::size_t>(cell.id)]);
    return cell;
  }

  std::vector<Rule> const& _rules;
  SongEntry const* _entries;
  std::size_t _count;
  std::vector<Column> _columns;
};

bool SongOrder::isNumericKey(std::string const& key) {
  static char const* const numeric[] = {"durationMillis", "track", "disc",
                                        "year", "playCount", "lastPlayed",
                                        "creationDate", "rating", "relevance"};
  for (char const* name : numeric)
    if (key == name) return true;
  return false;
}

SongOrder::SongOrder(SortDescriptors const& descriptors) {
  for (auto const& descriptor : descriptors) {
    Kind kind = descriptor.first == "position"
                    ? kPosition
                    : (isNumericKey(descriptor.first) ? kNumeric : kText);
    _rules.push_back(Rule{descriptor.first, descriptor.second, kind});
  }
}

bool SongOrder::before(SongEntry const& a, SongEntry const& b) const {
  for (Rule const& rule : _rules) {
    int order = 0;
    if (rule.kind == kNumeric) {
      order = compareNumbers(numberOf(a, rule.key), numberOf(b, rule.key), rule.ascending);
    } else if (rule.kind == kText) {
      std::string x = textOf(a, rule.key), y = textOf(b, rule.key);
      if (rule.ascending) {
        order = MusicSort::lowerThan(x, y) ? -1 : (MusicSort::lowerThan(y, x) ? 1 : 0);
      } else {
        order = MusicSort::lowerThan(y, x) ? -1 : (MusicSort::lowerThan(x, y) ? 1 : 0);
      }
    }
    if (order != 0) return order < 0;
  }
  return false;
}

void SongOrder::sort(std::vector<SongEntry>& entries) const {
  std::size_t const count = entries.size();
  if (count < kParallelSortMinimum) {
    partialSort(entries, 0, count);
    return;
  }
  // Reading the songs' values is most of the work, and songs may be read
  // from any thread: the second half is sorted on another background
  // thread meanwhile, then the halves are merged.
  std::size_t const half = count / 2;
  KeyTable first(_rules, entries.data(), half);
  KeyTable second(_rules, entries.data() + half, count - half);
  std::vector<std::size_t> low(half), high(count - half);
  std::iota(low.begin(), low.end(), std::size_t(0));
  std::iota(high.begin(), high.end(), std::size_t(0));

  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  Base::BackgroundExecutor::instance().addTask([&] {
    second.sortByRules(high.data(), high.data() + high.size(), 0);
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
    finished.notify_all();
  });
  first.sortByRules(low.data(), low.data() + low.size(), 0);
  {
    std::unique_lock<std::mutex> lock(mutex);
    finished.wait(lock, [&done] { return done; });
  }

  std::vector<SongEntry> sorted;
  sorted.reserve(count);
  std::size_t i = 0, j = 0;
  while (i < low.size() || j < high.size()) {
    // Ties go to the first half, as a stable merge would.
    bool takeHigh = i == low.size() ||
                    (j < high.size() && second.beforeAcross(high[j], first, low[i]));
    if (takeHigh) {
      sorted.push_back(std::move(entries[half + high[j++]]));
    } else {
      sorted.push_back(std::move(entries[low[i++]]));
    }
  }
  entries.swap(sorted);
}

void SongOrder::partialSort(std::vector<SongEntry>& entries, std::size_t from,
                            std::size_t to) const {
  if (from >= entries.size() || to <= from) return;
  to = std::min(to, entries.size());
  std::size_t const count = entries.size() - from;
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), std::size_t(0));
  {
    KeyTable keys(_rules, entries.data() + from, count);
    auto less = [&keys](std::size_t a, std::size_t b) { return keys.before(a, b); };
    std::size_t const wanted = to - from;
    if (wanted == count) {
      keys.sortByRules(order.data(), order.data() + count, 0);
    } else {
      std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(wanted),
                        order.end(), less);
    }
  }
  std::vector<SongEntry> sorted;
  sorted.reserve(count);
  for (std::size_t i : order) sorted.push_back(std::move(entries[from + i]));
  std::move(sorted.begin(), sorted.end(), entries.begin() + static_cast<std::ptrdiff_t>(from));
}

}  // namespace Tulk

#include "core/model/song_order.h"

#include <algorithm>
#include <cmath>
#include <numeric>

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

// Keys read from the songs on first use, one cell per entry and rule.
class SongOrder::KeyTable {
 public:
  KeyTable(std::vector<Rule> const& rules, std::vector<SongEntry> const& entries)
      : _rules(rules), _entries(entries), _cells(rules.size()) {
    for (std::vector<Cell>& column : _cells) column.resize(entries.size());
  }

  // a and b are indexes into the entries.
  bool before(std::size_t a, std::size_t b) {
    for (std::size_t r = 0; r < _rules.size(); ++r) {
      Rule const& rule = _rules[r];
      if (rule.kind == kPosition) continue;
      Cell const& x = cell(r, a);
      Cell const& y = cell(r, b);
      int order;
      if (rule.kind == kNumeric) {
        order = compareNumbers(x.number, y.number, rule.ascending);
      } else if (x.empty || y.empty) {
        order = x.empty == y.empty ? 0 : (x.empty ? 1 : -1);
        if (!rule.ascending) order = -order;
      } else {
        order = x.text.compare(y.text);
        order = order == 0 ? 0 : ((order < 0) == rule.ascending ? -1 : 1);
      }
      if (order != 0) return order < 0;
    }
    return false;
  }

 private:
  struct Cell {
    Cell() : ready(false), empty(false), number(0.0f) {}
    bool ready;
    bool empty;
    float number;
    std::string text;  // collation key of the stripped text
  };

  Cell const& cell(std::size_t rule, std::size_t index) {
    Cell& c = _cells[rule][index];
    if (!c.ready) {
      Rule const& r = _rules[rule];
      if (r.kind == kNumeric) {
        c.number = numberOf(_entries[index], r.key);
      } else {
        std::string value = textOf(_entries[index], r.key);
        c.empty = value.empty();
        if (!c.empty) c.text = MusicSort::collationKey(MusicSort::strip(value));
      }
      c.ready = true;
    }
    return c;
  }

  std::vector<Rule> const& _rules;
  std::vector<SongEntry> const& _entries;
  std::vector<std::vector<Cell>> _cells;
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
  partialSort(entries, 0, entries.size());
}

void SongOrder::partialSort(std::vector<SongEntry>& entries, std::size_t from,
                            std::size_t to) const {
  if (from >= entries.size() || to <= from) return;
  to = std::min(to, entries.size());
  std::vector<SongEntry> tail(entries.begin() + static_cast<std::ptrdiff_t>(from),
                              entries.end());
  KeyTable keys(_rules, tail);
  std::vector<std::size_t> order(tail.size());
  std::iota(order.begin(), order.end(), std::size_t(0));
  auto less = [&keys](std::size_t a, std::size_t b) { return keys.before(a, b); };
  std::size_t const wanted = to - from;
  if (wanted == tail.size()) {
    std::sort(order.begin(), order.end(), less);
  } else {
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(wanted),
                      order.end(), less);
  }
  for (std::size_t i = 0; i < order.size(); ++i)
    entries[from + i] = std::move(tail[order[i]]);
}

}  // namespace Tulk

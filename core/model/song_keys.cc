#include "core/model/song_keys.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstring>
#include <iterator>
#include <mutex>
#include <numeric>
#include <unordered_map>

#include <boost/make_shared.hpp>

#include "core/base/serial_executor.h"
#include "core/model/music_sort.h"
#include "core/model/persistent_song.h"
#include "core/model/song_predicate.h"

namespace Tulk {

namespace {

char const* const kNumericKeys[SongKeys::kNumericCount] = {
    "durationMillis", "track", "disc", "year", "playCount",
    "lastPlayed", "creationDate", "rating", "relevance"};
char const* const kTextKeys[SongKeys::kTextCount] = {"artistNorm", "albumNorm", "titleNorm",
                                                     "genre", "albumArtist"};
char const* const kSearchFields[SongKeys::kSearchFieldCount] = {"artist", "album", "title",
                                                                "genre"};

// The texts of one column seen so far, each with the collation key of its
// stripped form, and the ranks of the last ranking.
struct TextColumn {
  std::mutex mutex;
  std::unordered_map<std::string, std::uint32_t> ids;
  std::vector<std::string> collationKeys;  // by id
  boost::shared_ptr<std::vector<std::uint32_t> const> ranks;
};

// Never destroyed: background preparation may still run while the process
// ends.
TextColumn& textColumn(int column) {
  static TextColumn* const columns = new TextColumn[SongKeys::kTextCount];
  return columns[column];
}

std::uint32_t textIdOf(int column, std::string const& text) {
  if (text.empty()) return SongKeys::kEmptyText;
  TextColumn& dictionary = textColumn(column);
  {
    std::lock_guard<std::mutex> lock(dictionary.mutex);
    auto const known = dictionary.ids.find(text);
    if (known != dictionary.ids.end()) return known->second;
  }
  // The collator's work is done outside the lock.
  std::string key = MusicSort::collationKey(MusicSort::strip(text));
  std::lock_guard<std::mutex> lock(dictionary.mutex);
  auto const added = dictionary.ids.emplace(
      text, static_cast<std::uint32_t>(dictionary.collationKeys.size()));
  if (added.second) dictionary.collationKeys.push_back(std::move(key));
  return added.first->second;
}

// More than the names make reads of a song: they are a fixed few.
std::size_t const kMostReadNames = 32;

// Every name make reads: the numeric keys, the text keys, then the searched
// fields and their companions not among those; each searched field's
// index and its companion's (-1 for none).
struct ReadNames {
  std::vector<std::string> names;
  std::vector<Base::AttributeName> stored;  // the same names as the store keeps them
  int search[SongKeys::kSearchFieldCount];
  int companion[SongKeys::kSearchFieldCount];

  ReadNames() {
    for (char const* key : kNumericKeys) names.push_back(key);
    for (char const* key : kTextKeys) names.push_back(key);
    for (int i = 0; i < SongKeys::kSearchFieldCount; ++i) {
      search[i] = indexOf(kSearchFields[i]);
      std::string const companionKey = companionKeyFor(kSearchFields[i]);
      companion[i] = companionKey.empty() ? -1 : indexOf(companionKey);
    }
    assert(names.size() <= kMostReadNames);
    stored.assign(names.begin(), names.end());
  }

  int indexOf(std::string const& name) {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return static_cast<int>(i);
    names.push_back(name);
    return static_cast<int>(names.size() - 1);
  }
};

ReadNames const& readNames() {
  static ReadNames const* const names = new ReadNames;
  return *names;
}

// Reads values as the song's own reads convert them; a stored song's from
// one snapshot of its values, found in one pass over them.
class ValueSource {
 public:
  explicit ValueSource(ISong const& song) : _song(song), _names(readNames()) {
    PersistentSong const* stored = dynamic_cast<PersistentSong const*>(&song);
    if (!stored) return;
    _values = stored->values();
    std::size_t const count = _names.stored.size();
    for (auto const& pair : *_values) {
      // Names are kept once per process: the same name is the same pointer.
      for (std::size_t i = 0; i < count; ++i) {
        if (pair.first == _names.stored[i]) {
          _found[i] = &pair.second;
          break;
        }
      }
    }
  }

  std::string text(int name) const {
    if (!_values) return _song.stringForKey(_names.names[name]);
    return value(name).toString();
  }
  float number(int name) const {
    if (!_values) return _song.floatForKey(_names.names[name]);
    return value(name).toFloat();
  }

 private:
  Base::AttributeValue const& value(int name) const {
    return _found[name] ? *_found[name] : Base::AttributeValue::null();
  }

  ISong const& _song;
  ReadNames const& _names;
  boost::shared_ptr<Base::AttributeValues const> _values;
  Base::AttributeValue const* _found[kMostReadNames] = {};
};

}  // namespace

int SongKeys::numericIndex(std::string const& key) {
  for (int i = 0; i < kNumericCount; ++i)
    if (key == kNumericKeys[i]) return i;
  return -1;
}

int SongKeys::textIndex(std::string const& key) {
  for (int i = 0; i < kTextCount; ++i)
    if (key == kTextKeys[i]) return i;
  return -1;
}

int SongKeys::searchFieldIndex(std::string const& field) {
  for (int i = 0; i < kSearchFieldCount; ++i)
    if (field == kSearchFields[i]) return i;
  return -1;
}

boost::shared_ptr<SongKeys const> SongKeys::make(ISong const& song, std::uint64_t stamp,
                                                 bool kept) {
  boost::shared_ptr<SongKeys> keys = boost::make_shared<SongKeys>(Private());
  keys->_stamp = stamp;
  keys->_kept = kept;
  ValueSource const source(song);
  for (int i = 0; i < kNumericCount; ++i) keys->_numbers[i] = source.number(i);
  for (int i = 0; i < kTextCount; ++i)
    keys->_texts[i] = textIdOf(i, source.text(kNumericCount + i));
  // As searchTextOf folds a field: the lower-cased companion when there is
  // one, else the field lower-cased here.
  ReadNames const& names = readNames();
  std::string search;
  search.reserve(128);
  for (int i = 0; i < kSearchFieldCount; ++i) {
    std::string folded = names.companion[i] < 0 ? std::string() : source.text(names.companion[i]);
    if (folded.empty()) folded = lowerForSearch(source.text(names.search[i]));
    search += folded;
    search += '\0';
    keys->_searchEnds[i] = static_cast<std::uint32_t>(search.size() - 1);
  }
  keys->_search.reset(new char[search.size()]);
  std::memcpy(keys->_search.get(), search.data(), search.size());
  return keys;
}

boost::shared_ptr<SongKeys const> SongKeys::of(ISong const& song) {
  PersistentSong const* stored = dynamic_cast<PersistentSong const*>(&song);
  if (!stored) return make(song, 0, false);
  // The count is read before the values: a write in between leaves keys
  // that look stale and are made again next time.
  std::uint64_t const stamp = stored->changeCount();
  boost::shared_ptr<SongKeys const> keys = stored->keptKeys();
  if (keys && keys->_stamp == stamp) return keys;
  keys = make(song, stamp, true);
  stored->keepKeys(keys);
  return keys;
}

void SongKeys::prepare(std::vector<SongEntry> const& entries) {
  makeKeptKeys(entries);
  rankAll();
}

void SongKeys::prepareInBackground(std::vector<SongEntry> entries, std::function<void()> then) {
  // Never destroyed: queued preparations may still run while the process
  // ends.
  static Base::SerialExecutor* const queue = new Base::SerialExecutor;
  static std::atomic<int> queued{0};
  boost::shared_ptr<std::vector<SongEntry>> const songs =
      boost::make_shared<std::vector<SongEntry>>(std::move(entries));
  ++queued;
  queue->addTask([songs, then] {
    makeKeptKeys(*songs);
    // A ranking sorts a whole dictionary: once for a run of parts, not
    // once per part.
    if (--queued == 0) rankAll();
    if (then) then();
  });
}

void SongKeys::makeKeptKeys(std::vector<SongEntry> const& entries) {
  // Only stored songs keep their keys; others would make them for nothing.
  for (SongEntry const& entry : entries)
    if (entry.song() && dynamic_cast<PersistentSong const*>(entry.song().get()))
      of(*entry.song());
}

void SongKeys::rankAll() {
  for (int column = 0; column < kTextCount; ++column) ranks(column);
}

boost::shared_ptr<std::vector<std::uint32_t> const> SongKeys::ranks(int column) {
  TextColumn& dictionary = textColumn(column);
  std::lock_guard<std::mutex> lock(dictionary.mutex);
  std::vector<std::string> const& keys = dictionary.collationKeys;
  if (dictionary.ranks && dictionary.ranks->size() == keys.size()) return dictionary.ranks;
  std::vector<std::uint32_t> order(keys.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(),
            [&keys](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
  boost::shared_ptr<std::vector<std::uint32_t>> ranks =
      boost::make_shared<std::vector<std::uint32_t>>(keys.size());
  std::uint32_t rank = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (i > 0 && keys[order[i]] != keys[order[i - 1]]) ++rank;
    (*ranks)[order[i]] = rank;
  }
  dictionary.ranks = ranks;
  return ranks;
}

bool SongKeys::searchMatches(std::vector<std::string> const& words, unsigned fieldMask) const {
  char const* const text = search();
  std::size_t const length = _searchEnds[kSearchFieldCount - 1];
  unsigned const all = (1u << kSearchFieldCount) - 1;
  for (std::string const& word : words) {
    bool found = false;
    std::size_t begin = 0;
    for (int i = 0; i < kSearchFieldCount && !found; ++i) {
      std::size_t const end = _searchEnds[i];
      if ((fieldMask & all) == all) {
        // No word holds a NUL byte, so no occurrence spans two fields: one
        // search over all of them.
        found = memmem(text, length, word.data(), word.size()) != nullptr;
        break;
      }
      if (fieldMask & (1u << i))
        found = memmem(text + begin, end - begin, word.data(), word.size()) != nullptr;
      begin = end + 1;
    }
    if (!found) return false;
  }
  return true;
}

}  // namespace Tulk

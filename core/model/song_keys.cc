#include "core/model/song_keys.h"

#include <algorithm>
#include <cstring>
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

// Reads values as the song's own reads convert them; a stored song's from
// one snapshot of its values.
class ValueSource {
 public:
  explicit ValueSource(ISong const& song) : _song(song) {
    if (PersistentSong const* stored = dynamic_cast<PersistentSong const*>(&song))
      _values = stored->values();
  }

  std::string text(std::string const& key) const {
    if (!_values) return _song.stringForKey(key);
    return value(key).toString();
  }
  float number(std::string const& key) const {
    if (!_values) return _song.floatForKey(key);
    return value(key).toFloat();
  }

 private:
  Base::AttributeValue const& value(std::string const& key) const {
    auto const found = _values->find(key);
    return found == _values->end() ? Base::AttributeValue::null() : found->second;
  }

  ISong const& _song;
  boost::shared_ptr<Base::AttributeValues const> _values;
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
  for (int i = 0; i < kNumericCount; ++i) keys->_numbers[i] = source.number(kNumericKeys[i]);
  for (int i = 0; i < kTextCount; ++i)
    keys->_texts[i] = textIdOf(i, source.text(kTextKeys[i]));
  // As searchTextOf folds a field: the lower-cased companion when there is
  // one, else the field lower-cased here.
  std::string search;
  for (int i = 0; i < kSearchFieldCount; ++i) {
    std::string const companion = companionKeyFor(kSearchFields[i]);
    std::string folded = companion.empty() ? std::string() : source.text(companion);
    if (folded.empty()) folded = lowerForSearch(source.text(kSearchFields[i]));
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
  // Only stored songs keep their keys; others would make them for nothing.
  for (SongEntry const& entry : entries)
    if (entry.song() && dynamic_cast<PersistentSong const*>(entry.song().get()))
      of(*entry.song());
  for (int column = 0; column < kTextCount; ++column) ranks(column);
}

void SongKeys::prepareInBackground(std::vector<SongEntry> entries, std::function<void()> then) {
  // Never destroyed: queued preparations may still run while the process
  // ends.
  static Base::SerialExecutor* const queue = new Base::SerialExecutor;
  boost::shared_ptr<std::vector<SongEntry>> const songs =
      boost::make_shared<std::vector<SongEntry>>(std::move(entries));
  queue->addTask([songs, then] {
    prepare(*songs);
    if (then) then();
  });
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

#include "core/model/song_array.h"

#include <tuple>

#include <boost/thread/lock_guard.hpp>

#include "core/base/random.h"

namespace Tulk {

namespace {

// An entry's place in a shuffle cycle: entries before the start (by key,
// then entry id) come after every other entry, as the cycle wraps round.
struct CyclePlace {
  bool wrapped;
  std::uint32_t key;
  std::string const* id;

  bool operator<(CyclePlace const& other) const {
    if (wrapped != other.wrapped) return !wrapped;
    if (key != other.key) return key < other.key;
    return *id < *other.id;
  }
};

CyclePlace cyclePlaceOf(std::uint32_t key, std::string const& id,
                   std::uint32_t startKey, std::string const& startId) {
  bool beforeStart = key < startKey || (key == startKey && id < startId);
  return CyclePlace{beforeStart, key, &id};
}

}  // namespace

ISongArray::Place ISongArray::placeOf(SongEntry const& entry) const {
  Place place;
  place.index = indexOf(entry);
  place.shown = place.index >= 0;
  return place;
}

ISongArray::ISongArray()
    : _shuffleSeed(randomUint32()), _shuffleStartKey(0) {}

std::uint64_t ISongArray::entryHash(std::string const& entryId) {
  std::uint64_t h = 0;
  for (char c : entryId) {
    std::uint64_t byte = static_cast<std::uint64_t>(
        static_cast<std::int64_t>(static_cast<signed char>(c)));
    h ^= byte + 0x9e3779b9ULL + (h << 6) + (h >> 2);
  }
  return h;
}

std::uint32_t ISongArray::shuffleKey(std::string const& entryId,
                                     std::uint32_t seed) {
  return static_cast<std::uint32_t>(entryHash(entryId)) * seed;
}

void ISongArray::reshuffle(SongEntry const& started) {
  reshuffleWithSeed(started, randomUint32());
}

void ISongArray::reshuffleWithSeed(SongEntry const& started, std::uint32_t seed) {
  std::uint32_t key = shuffleKey(started.entryId(), seed);
  boost::lock_guard<boost::mutex> lock(_shuffleMutex);
  _shuffleSeed = seed;
  _shuffleStartKey = key;
  _shuffleStartId = started.entryId();
}

SongEntry ISongArray::adjacentShuffledEntry(SongEntry const& current,
                                            bool forward, bool wrap) const {
  // A copy: the player calls this from its own threads, and only the copy
  // may be read off the list's owner thread.
  std::vector<SongEntry> const shown = entriesCopy();
  if (shown.empty()) return SongEntry();

  std::uint32_t seed, startKey;
  std::string startId;
  {
    boost::lock_guard<boost::mutex> lock(_shuffleMutex);
    seed = _shuffleSeed;
    startKey = _shuffleStartKey;
    startId = _shuffleStartId;
  }

  std::uint32_t const currentKey = shuffleKey(current.entryId(), seed);
  CyclePlace const here = cyclePlaceOf(currentKey, current.entryId(), startKey, startId);

  // One pass: the nearest entry on the wanted side of current, and the
  // entry at the far end of the cycle in case the step wraps.
  SongEntry const* nearest = nullptr;
  CyclePlace nearestPlace{};
  SongEntry const* extreme = nullptr;
  CyclePlace extremePlace{};
  for (SongEntry const& entry : shown) {
    if (entry.entryId() == current.entryId()) continue;
    CyclePlace place =
        cyclePlaceOf(shuffleKey(entry.entryId(), seed), entry.entryId(), startKey, startId);
    bool onSide = forward ? here < place : place < here;
    if (onSide && (!nearest || (forward ? place < nearestPlace : nearestPlace < place))) {
      nearest = &entry;
      nearestPlace = place;
    }
    if (!extreme || (forward ? place < extremePlace : extremePlace < place)) {
      extreme = &entry;
      extremePlace = place;
    }
  }
  if (nearest) return *nearest;
  if (!wrap) return SongEntry();
  if (extreme) return *extreme;
  // Only current is shown: repeating the whole list repeats it.
  return shown.front();
}

}  // namespace Tulk

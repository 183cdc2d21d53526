/*
 * Gives a song's values typed access to a managed object. The setters and their hold counterparts
 * end in write, which either stores the value or has the object hold it; text is first trimmed and
 * may bring a lowercase companion value along. Reads go straight to the object, so both kinds of
 * write share one source. The kept sort keys sit beside it and are swapped atomically.
 */
#include "core/model/persistent_song.h"

#include "core/base/global_locale.h"
#include "core/model/song_keys.h"
#include "core/store/managed_object_origin.h"

namespace Tulk {

PersistentSong::PersistentSong(boost::shared_ptr<Base::ManagedObject> const& object)
    : _object(object) {}

void PersistentSong::setString(std::string const& key, std::string const& value) {
  writeString(key, value, Write::Stored);
}

void PersistentSong::holdString(std::string const& key, std::string const& value) {
  writeString(key, value, Write::Held);
}

// Both values come from the trimmed text: if that is "Blue Sky", a key with a companion also
// writes "blue sky" under the companion's key.
void PersistentSong::writeString(std::string const& key, std::string const& value, Write how) {
  std::string const trimmed = trimSongText(value);
  std::string const companion = companionKeyFor(key);
  // Written here directly, not through the virtual slot, so that a kind
  // that records edits records none for the companion.
  if (!companion.empty()) write(companion, Base::AttributeValue(Base::lowercase(trimmed)), how);
  write(key, Base::AttributeValue(trimmed), how);
}

// ModifiableSong holds a value while its edit is pending, then writes it again as stored in save.
void PersistentSong::write(std::string const& key, Base::AttributeValue const& value, Write how) {
  if (how == Write::Held)
    _object->holdValueForKey(key, value);
  else
    _object->setValueForKey(key, value);
}

std::string PersistentSong::id() const {
  // A record for a song's further entry in one list is filed under a name
  // of its own and keeps the song id in "songId".
  std::string const songId = stringForKey("songId");
  return songId.empty() ? stringForKey("id") : songId;
}

std::string PersistentSong::stringForKey(std::string const& key) const {
  return _object->valueForKey(key).toString();
}

std::uint64_t PersistentSong::uintForKey(std::string const& key) const {
  // toInt64 is signed; the cast wraps modulo 2^64, so -1 reads as 18446744073709551615.
  return static_cast<std::uint64_t>(_object->valueForKey(key).toInt64());
}

float PersistentSong::floatForKey(std::string const& key) const {
  return _object->valueForKey(key).toFloat();
}

void PersistentSong::setUint(std::string const& key, unsigned long long const& value) {
  write(key, Base::AttributeValue(static_cast<std::uint64_t>(value)), Write::Stored);
}

void PersistentSong::holdUint(std::string const& key, unsigned long long value) {
  write(key, Base::AttributeValue(static_cast<std::uint64_t>(value)), Write::Held);
}

void PersistentSong::setFloat(std::string const& key, float const& value) {
  write(key, Base::AttributeValue(value), Write::Stored);
}

void PersistentSong::holdFloat(std::string const& key, float value) {
  write(key, Base::AttributeValue(value), Write::Held);
}

boost::shared_ptr<SongKeys const> PersistentSong::keptKeys() const {
  // Atomic here and in keepKeys, so a reader on another thread gets either the old keys or the new
  // ones, and its reference keeps them alive after a swap.
  return boost::atomic_load(&_keys);
}

void PersistentSong::keepKeys(boost::shared_ptr<SongKeys const> const& keys) const {
  boost::atomic_store(&_keys, keys);
}

// Checks the keys this record holds and no others: values that only the other song has go
// unnoticed, so swapping the two songs can change the answer. A record without values matches any
// song.
bool PersistentSong::hasSameValues(ISong const& other) const {
  // A snapshot shared with the object, not a copy of its map.
  boost::shared_ptr<Base::AttributeValues const> const values = _object->values();
  for (auto const& pair : *values) {
    std::string const& key = pair.first;
    Base::AttributeValue const& value = pair.second;
    switch (value.type()) {
      case Base::AttributeValue::Integer: {
        std::uint64_t mine = static_cast<std::uint64_t>(value.toInt64());
        std::uint64_t theirs = other.uintForKey(key);
        // A "lastPlayed" of 0 on either side matches any time: 0 and 1500 pass, 1400 and 1500 do
        // not.
        if (mine != theirs && !(key == "lastPlayed" && (mine == 0 || theirs == 0)))
          return false;
        break;
      }
      case Base::AttributeValue::Float:
        // NaN equals nothing, itself included.
        if (!(value.toFloat() == other.floatForKey(key))) return false;
        break;
      default:
        if (value.toString() != other.stringForKey(key)) return false;
        break;
    }
  }
  return true;
}

void PersistentSong::removeRecordOfList(std::string const& listId) const {
  if (!_object || !_object->origin()) return;
  // A record filed under another playlist stays in the store, even for the same song.
  if (_object->valueForKey("playlist").toString() != listId) return;
  _object->origin()->removeFromStore();
}

}  // namespace Tulk

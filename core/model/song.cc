/*
 * Builds the named view of a song on the string-keyed reads and writes that the concrete kinds
 * supply. Each named getter is one keyed read and nothing is cached here, so it returns what the
 * kind holds at that moment. The rest decides when two songs count as the same, which keys may be
 * edited, and how text is prepared for storing.
 */
#include "core/model/song.h"

#include <algorithm>

namespace Tulk {

// The base has no values to compare, so a kind that does not override this counts as changed in
// every comparison.
bool ISong::hasSameValues(ISong const&) const { return false; }

bool ISong::isSameSong(ISong const& other) const {
  std::string const matched = stringForKey("matchedKey");
  // Songs without a match both read the empty string here; without the emptiness test they would
  // all count as one song. Differing keys still fall through to the ids.
  if (!matched.empty() && matched == other.stringForKey("matchedKey"))
    return true;
  return id() == other.id();
}

std::vector<std::string> const& ISong::editableKeys() {
  static std::vector<std::string> const keys = {
      "album", "artist", "albumArtist", "title", "year", "genre", "track", "disc"};
  return keys;
}

bool ISong::isEditableKey(std::string const& key) const {
  if (!isModifiable()) return false;
  std::vector<std::string> const& keys = editableKeys();
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

std::uint32_t ISong::durationMillis() const {
  return static_cast<std::uint32_t>(uintForKey("durationMillis"));
}
std::uint32_t ISong::track() const {
  return static_cast<std::uint32_t>(uintForKey("track"));
}
std::uint32_t ISong::rating() const {
  return static_cast<std::uint32_t>(uintForKey("rating"));
}
std::uint64_t ISong::lastPlayed() const { return uintForKey("lastPlayed"); }
std::uint64_t ISong::creationDate() const { return uintForKey("creationDate"); }
std::string ISong::title() const { return stringForKey("title"); }
std::string ISong::artist() const { return stringForKey("artist"); }
std::string ISong::album() const { return stringForKey("album"); }
std::string ISong::albumArtist() const { return stringForKey("albumArtist"); }
std::string ISong::albumId() const { return stringForKey("albumId"); }
std::string ISong::artistId() const { return stringForKey("artistId"); }
std::string ISong::albumArtUrl() const { return stringForKey("albumArtUrl"); }

void ISong::setRating(int value) {
  // A negative rating has no meaning; store it as "none" rather than as a
  // huge unsigned number.
  std::uint64_t const stored = value < 0 ? 0 : static_cast<std::uint64_t>(value);
  setUint("rating", stored);
}

std::string trimSongText(std::string const& value) {
  std::string::size_type first = value.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  std::string::size_type last = value.find_last_not_of(' ');
  // For " a b " first is 1 and last is 3, so three characters, "a b", remain; inner spaces stay.
  return value.substr(first, last - first + 1);
}

std::string companionKeyFor(std::string const& key) {
  if (key == "artist") return "artistNorm";
  if (key == "album") return "albumNorm";
  if (key == "title") return "titleNorm";
  if (key == "albumArtist") return "albumArtistNorm";
  return std::string();
}

bool sameSong(boost::shared_ptr<ISong> const& a,
              boost::shared_ptr<ISong> const& b) {
  // Also settles two empty pointers, so the next test only meets a pair with one empty side.
  if (a == b) return true;
  if (!a || !b) return false;
  return a->isSameSong(*b);
}

}  // namespace Tulk

/*
 * Keeps a song's attributes in one map from key to text, whole number or float, and answers each
 * getter by converting whatever kind is stored to the kind asked for. Writes end in store and
 * reads take the same mutex, so a single access is atomic while a series of them is not. Text set
 * through setString is trimmed and may also fill a second, lower-cased key.
 */
#include "tests/support/fake_song.h"

#include <cstdlib>

#include <boost/make_shared.hpp>
#include <boost/thread/lock_guard.hpp>

#include "core/base/global_locale.h"

namespace Tulk {

namespace {


// A float comes out with six decimals, so 0.5 reads as "0.500000".
struct AsText : boost::static_visitor<std::string> {
  std::string operator()(std::string const& s) const { return s; }
  std::string operator()(std::uint64_t n) const { return std::to_string(n); }
  std::string operator()(float f) const { return std::to_string(f); }
};

// Text is read as decimal up to the first character that does not fit: "12abc" gives 12 and "abc"
// gives 0. A float loses its fraction, 3.9 giving 3.
struct AsUint : boost::static_visitor<std::uint64_t> {
  std::uint64_t operator()(std::string const& s) const {
    return std::strtoull(s.c_str(), nullptr, 10);
  }
  std::uint64_t operator()(std::uint64_t n) const { return n; }
  std::uint64_t operator()(float f) const { return static_cast<std::uint64_t>(f); }
};

struct AsFloat : boost::static_visitor<float> {
  float operator()(std::string const& s) const { return std::strtof(s.c_str(), nullptr); }
  float operator()(std::uint64_t n) const { return static_cast<float>(n); }
  float operator()(float f) const { return f; }
};

}  // namespace

// Goes straight to store, so the id is kept exactly as given, neither trimmed nor given a
// companion.
FakeSong::FakeSong(std::string const& id) { store("id", id); }

boost::shared_ptr<FakeSong> FakeSong::create(
    std::string const& id, std::map<std::string, std::string> const& texts,
    std::map<std::string, std::uint64_t> const& numbers) {
  boost::shared_ptr<FakeSong> song = boost::make_shared<FakeSong>(id);
  for (auto const& text : texts) song->setString(text.first, text.second);
  // Numbers come after texts, so a key given in both maps ends up as the number.
  for (auto const& number : numbers) song->setUint(number.first, number.second);
  return song;
}

void FakeSong::store(std::string const& key, Value const& value) {
  boost::lock_guard<boost::mutex> lock(_mutex);
  _values[key] = value;
}

std::unordered_map<std::string, FakeSong::Value> FakeSong::snapshot() const {
  boost::lock_guard<boost::mutex> lock(_mutex);
  return _values;
}

void FakeSong::setString(std::string const& key, std::string const& value) {
  std::string const trimmed = trimSongText(value);
  std::string const companion = companionKeyFor(key);
  // Companion and text are stored under two separate locks, because store takes the mutex itself
  // and it is not recursive.
  if (!companion.empty()) store(companion, Base::lowercase(trimmed));
  store(key, trimmed);
}

std::string FakeSong::stringForKey(std::string const& key) const {
  boost::lock_guard<boost::mutex> lock(_mutex);
  auto found = _values.find(key);
  return found == _values.end() ? std::string()
                                : boost::apply_visitor(AsText(), found->second);
}

std::uint64_t FakeSong::uintForKey(std::string const& key) const {
  boost::lock_guard<boost::mutex> lock(_mutex);
  auto found = _values.find(key);
  return found == _values.end() ? 0 : boost::apply_visitor(AsUint(), found->second);
}

float FakeSong::floatForKey(std::string const& key) const {
  boost::lock_guard<boost::mutex> lock(_mutex);
  auto found = _values.find(key);
  return found == _values.end() ? 0.0f : boost::apply_visitor(AsFloat(), found->second);
}

void FakeSong::setUint(std::string const& key, unsigned long long const& value) {
  store(key, static_cast<std::uint64_t>(value));
}

void FakeSong::setFloat(std::string const& key, float const& value) { store(key, value); }

// One-way: keys that only the other song has go unnoticed. Working on a snapshot leaves the mutex
// free while other is asked, so comparing a song with itself does not deadlock.
bool FakeSong::hasSameValues(ISong const& other) const {
  for (auto const& pair : snapshot()) {
    std::string const& key = pair.first;
    if (std::string const* text = boost::get<std::string>(&pair.second)) {
      if (*text != other.stringForKey(key)) return false;
    } else if (std::uint64_t const* number = boost::get<std::uint64_t>(&pair.second)) {
      std::uint64_t theirs = other.uintForKey(key);
      // A lastPlayed of 0 on either side matches anything: 0 and 1500 count as the same, 1400 and
      // 1500 do not.
      if (*number != theirs && !(key == "lastPlayed" && (*number == 0 || theirs == 0)))
        return false;
    } else if (float const* f = boost::get<float>(&pair.second)) {
      if (!(*f == other.floatForKey(key))) return false;
    }
  }
  return true;
}

}  // namespace Tulk

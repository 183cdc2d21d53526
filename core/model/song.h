// A song: a record of named attributes read and written by string key,
// shared through boost::shared_ptr.
//
// Only what the playback engine uses, until the song model lands.
#ifndef TULK_CORE_MODEL_SONG_H_
#define TULK_CORE_MODEL_SONG_H_

#include <cstdint>
#include <string>

#include <boost/shared_ptr.hpp>

namespace Tulk {

class ISession;
class IPlaybackData;

class ISong {
 public:
  virtual ~ISong() {}

  virtual void setString(std::string const& key, std::string const& value) = 0;
  virtual std::string id() const = 0;
  virtual std::string stringForKey(std::string const& key) const = 0;
  virtual uint64_t uintForKey(std::string const& key) const = 0;
  virtual float floatForKey(std::string const& key) const = 0;
  virtual void setUint(std::string const& key, unsigned long long const& value) = 0;
  virtual void setFloat(std::string const& key, float const& value) = 0;
  virtual bool isModifiable() const { return false; }
  virtual void save() = 0;
  virtual boost::shared_ptr<ISession> session() const = 0;
  // The song's stream data; waits for the network; empty when it cannot be had.
  virtual boost::shared_ptr<IPlaybackData> playbackData() const = 0;
  virtual bool hasSameValues(ISong const&) const { return false; }

  // Same "matchedKey" when both have one, otherwise the same id.
  bool isSameSong(ISong const& other) const {
    std::string mine = stringForKey("matchedKey");
    if (!mine.empty() && mine == other.stringForKey("matchedKey")) return true;
    return id() == other.id();
  }

  uint32_t durationMillis() const { return static_cast<uint32_t>(uintForKey("durationMillis")); }
};

// The same object (two empty pointers included), or the same song.
inline bool sameSong(boost::shared_ptr<ISong> const& a, boost::shared_ptr<ISong> const& b) {
  if (a == b) return true;
  if (!a || !b) return false;
  return a->isSameSong(*b);
}

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_SONG_H_

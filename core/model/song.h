// A song: a record of named attributes read and written by string key.
//
// Every layer sees songs only through ISong and shares them through
// boost::shared_ptr<ISong>. Keys that were never written read as the empty
// string, 0 or 0.0. Dates ("creationDate", "lastPlayed") are microseconds
// since 1970, durations milliseconds; ratings 0 none, 1 down, 5 up.
//
// Thread safety: songs are read from many threads (the main thread,
// background sorts, the playback engine); each single read or write is
// atomic in the concrete kinds.
#ifndef TULK_CORE_MODEL_SONG_H_
#define TULK_CORE_MODEL_SONG_H_

#include <cstdint>
#include <string>
#include <vector>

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
  virtual std::uint64_t uintForKey(std::string const& key) const = 0;
  virtual float floatForKey(std::string const& key) const = 0;
  virtual void setUint(std::string const& key, unsigned long long const& value) = 0;
  virtual void setFloat(std::string const& key, float const& value) = 0;
  virtual bool isModifiable() const { return false; }
  // Hands the edits made since the last save to the owning session.
  virtual void save() = 0;
  // Empty when the owning session no longer exists.
  virtual boost::shared_ptr<ISession> session() const = 0;
  // Waits for the network; empty when no stream can be had.
  virtual boost::shared_ptr<IPlaybackData> playbackData() const = 0;
  // Used to find songs that changed when a list is updated.
  virtual bool hasSameValues(ISong const& other) const;

  // Equal non-empty "matchedKey" values, otherwise equal ids.
  bool isSameSong(ISong const& other) const;
  // Whether the song table may let the user edit this key.
  bool isEditableKey(std::string const& key) const;

  std::uint32_t durationMillis() const;
  std::uint32_t track() const;
  std::uint32_t rating() const;
  std::uint64_t lastPlayed() const;
  std::uint64_t creationDate() const;
  std::string title() const;
  std::string artist() const;
  std::string album() const;
  std::string albumArtist() const;
  std::string albumId() const;
  std::string artistId() const;
  std::string albumArtUrl() const;

  // Callers follow it with save().
  void setRating(int value);

  // The keys the user may edit, in the order the song editor shows them.
  static std::vector<std::string> const& editableKeys();
};

// The rules of writing text to a stored song, shared by the song kinds:
// the value with ASCII spaces (0x20 only) cut from both ends, and the
// lower-cased companion key written with each of the four name keys
// ("artist" -> "artistNorm", "album", "title", "albumArtist"; empty for
// every other key).
std::string trimSongText(std::string const& value);
std::string companionKeyFor(std::string const& key);

// The same object (two empty pointers included), else isSameSong; false when
// only one of them is empty.
bool sameSong(boost::shared_ptr<ISong> const& a,
              boost::shared_ptr<ISong> const& b);

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_SONG_H_

// A song together with the id of its place in a list.
//
// The same song may stand twice in a playlist under two entry ids, and an
// entry keeps its identity when the song object behind it is replaced by a
// fresher one: equality and order are by entry id alone (byte order).
//
// Value types, copied freely; not synchronised.
#ifndef TULK_CORE_MODEL_SONG_ENTRY_H_
#define TULK_CORE_MODEL_SONG_ENTRY_H_

#include <string>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "core/model/song.h"

namespace Tulk {

class SongEntry {
 public:
  SongEntry() {}
  // The entry id is the song's id. song must be set.
  explicit SongEntry(boost::shared_ptr<ISong> const& song);
  SongEntry(boost::shared_ptr<ISong> song, std::string entryId);

  boost::shared_ptr<ISong> const& song() const { return _song; }
  std::string const& entryId() const { return _entryId; }
  bool valid() const { return static_cast<bool>(_song); }

  bool operator==(SongEntry const& other) const {
    return _entryId == other._entryId;
  }
  bool operator!=(SongEntry const& other) const { return !(*this == other); }
  // std::string compares bytes as unsigned char, a proper prefix first.
  bool operator<(SongEntry const& other) const {
    return _entryId < other._entryId;
  }

 private:
  boost::shared_ptr<ISong> _song;
  std::string _entryId;
};

// A song entry that does not keep its song alive.
class WeakSongEntry {
 public:
  WeakSongEntry() {}
  explicit WeakSongEntry(SongEntry const& entry);

  // The entry again while the song exists, else an empty entry.
  SongEntry lock() const;

 private:
  boost::weak_ptr<ISong> _song;
  std::string _entryId;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_SONG_ENTRY_H_

#include "core/model/song_entry.h"

namespace Tulk {

SongEntry::SongEntry(boost::shared_ptr<ISong> const& song)
    : _song(song), _entryId(song ? song->id() : std::string()) {}

SongEntry::SongEntry(boost::shared_ptr<ISong> const& song,
                     std::string const& entryId)
    : _song(song), _entryId(entryId) {}

WeakSongEntry::WeakSongEntry(SongEntry const& entry)
    : _song(entry.song()), _entryId(entry.entryId()) {}

SongEntry WeakSongEntry::lock() const {
  boost::shared_ptr<ISong> song = _song.lock();
  if (!song) return SongEntry();
  return SongEntry(song, _entryId);
}

}  // namespace Tulk

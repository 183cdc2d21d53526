/*
 * Pairs a song with its entry id, held strongly or weakly.
 */
#include "core/model/song_entry.h"

#include <utility>

namespace Tulk {

SongEntry::SongEntry(boost::shared_ptr<ISong> const& song)
    : _song(song), _entryId(song ? song->id() : std::string()) {}

SongEntry::SongEntry(boost::shared_ptr<ISong> song, std::string entryId)
    : _song(std::move(song)), _entryId(std::move(entryId)) {}

WeakSongEntry::WeakSongEntry(SongEntry const& entry)
    : _song(entry.song()), _entryId(entry.entryId()) {}

SongEntry WeakSongEntry::lock() const {
  // Taking a strong pointer before the test keeps the song from vanishing between the check and
  // the new entry.
  boost::shared_ptr<ISong> song = _song.lock();
  if (!song) return SongEntry();
  return SongEntry(song, _entryId);
}

}  // namespace Tulk

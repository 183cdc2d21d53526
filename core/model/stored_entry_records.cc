/*
 * Casts each entry's song to PersistentSong and lets that song drop its own record for the list; a
 * null or failed cast skips the entry.
 */
#include "core/model/stored_entry_records.h"

#include <boost/pointer_cast.hpp>

#include "core/model/persistent_song.h"

namespace Tulk {

void removeStoredRecords(std::vector<SongEntry> const& entries, std::string const& listId) {
  for (SongEntry const& entry : entries) {
    boost::shared_ptr<PersistentSong> const song =
        boost::dynamic_pointer_cast<PersistentSong>(entry.song());
    if (song) song->removeRecordOfList(listId);
  }
}

}  // namespace Tulk

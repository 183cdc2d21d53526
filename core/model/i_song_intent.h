// Actions on selected or dropped songs, offered by the song lists
// (songIntents, groupedSongIntents) and by playlists (intentForSongs). The
// interface lists them by name and applies the chosen one to the entries.
//
// Intents are made when offered, hold what they act on, and are shared
// through boost::shared_ptr. Named and applied on the main thread.
#ifndef TULK_CORE_MODEL_I_SONG_INTENT_H_
#define TULK_CORE_MODEL_I_SONG_INTENT_H_

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/model/song.h"
#include "core/model/song_entry.h"

namespace Tulk {

class ISongIntent {
 public:
  virtual ~ISongIntent() {}
  // The menu title.
  virtual std::string name() const = 0;
  virtual void applyToEntries(std::vector<SongEntry> const& entries) = 0;
};

// An intent that acts on the songs alone, whatever their entries.
class ISongNoIndexIntent : public ISongIntent {
 public:
  // The entries' songs, in order, handed to apply.
  void applyToEntries(std::vector<SongEntry> const& entries) override;
  virtual void apply(std::vector<boost::shared_ptr<ISong>> const& songs) const = 0;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_I_SONG_INTENT_H_

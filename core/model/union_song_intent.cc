/*
 * Shares ownership of the grouped intents, so they live at least as long as the group; an empty
 * group has no name and applies nothing.
 */
#include "core/model/union_song_intent.h"

namespace Tulk {

UnionSongIntent::UnionSongIntent(std::vector<boost::shared_ptr<ISongIntent>> const& intents)
    : _intents(intents) {}

std::string UnionSongIntent::name() const {
  return _intents.empty() ? std::string() : _intents.front()->name();
}

void UnionSongIntent::applyToEntries(std::vector<SongEntry> const& entries) {
  for (boost::shared_ptr<ISongIntent> const& intent : _intents) {
    intent->applyToEntries(entries);
  }
}

}  // namespace Tulk

/*
 * Builds the descriptions of two record kinds that point at each other by entity name, so a change
 * to "Song" or "Playlist" has to be made in both functions.
 */
#include "core/model/library_schema.h"

namespace Tulk {

namespace {

Base::EntityDescription keyedEntity(std::string const& name,
                                    Base::RelationshipDescription const& relation) {
  Base::AttributeDescription id("id", Base::AttributeDescription::StringType);
  // Both kinds get their key here, so a change to it reaches songs and playlists alike.
  id.setKey(true);
  return Base::EntityDescription(name, {id}, {relation});
}

}  // namespace

Base::EntityDescription songEntityDescription() {
  return keyedEntity("Song", Base::RelationshipDescription(
                                 "playlist", Base::RelationshipDescription::ToOne,
                                 "Playlist"));
}

Base::EntityDescription playlistEntityDescription() {
  return keyedEntity("Playlist", Base::RelationshipDescription(
                                     "songs", Base::RelationshipDescription::ToMany,
                                     "Song"));
}

}  // namespace Tulk

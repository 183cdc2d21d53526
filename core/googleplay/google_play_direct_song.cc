#include "core/googleplay/google_play_direct_song.h"

#include "core/store/entity_description.h"

namespace Tulk {

namespace {

// The record of a direct song is never stored, so its entity only names
// what kind of record it is.
Base::EntityDescription const& songEntity() {
  static Base::EntityDescription const* const entity =
      new Base::EntityDescription("Song", Base::EntityDescription::Attributes(),
                                  Base::EntityDescription::Relationships());
  return *entity;
}

boost::shared_ptr<Base::ManagedObject> recordWithId(std::string const& id) {
  boost::shared_ptr<Base::ManagedObject> record(
      new Base::ManagedObject(songEntity()));
  record->setValueForKey("id", Base::AttributeValue(id));
  return record;
}

}  // namespace

GooglePlayDirectSong::GooglePlayDirectSong(
    std::string const& id, boost::weak_ptr<GooglePlaySession> const& session)
    : PersistentSong(recordWithId(id)), _session(session) {}

void GooglePlayDirectSong::save() {
  // The account session, which sends rating changes, is not built yet.
}

boost::shared_ptr<ISession> GooglePlayDirectSong::session() const {
  return boost::shared_ptr<ISession>();
}

boost::shared_ptr<IPlaybackData> GooglePlayDirectSong::playbackData() const {
  return boost::shared_ptr<IPlaybackData>();
}

}  // namespace Tulk

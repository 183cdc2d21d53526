#include "core/googleplay/google_play_direct_song.h"

#include <map>
#include <vector>

#include "core/googleplay/google_play_session.h"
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
  boost::shared_ptr<GooglePlaySession> const session = _session.lock();
  if (!session) return;
  // Only the rating of a catalogue song can change; it is sent whether or
  // not it did.
  std::map<std::string, unsigned long long> numbers;
  numbers["rating"] = uintForKey("rating");
  session->modifySongs(std::vector<std::string>{id()}, std::map<std::string, std::string>(),
                       numbers);
}

boost::shared_ptr<ISession> GooglePlayDirectSong::session() const {
  return _session.lock();
}

boost::shared_ptr<IPlaybackData> GooglePlayDirectSong::playbackData() const {
  boost::shared_ptr<GooglePlaySession> const session = _session.lock();
  if (!session) return boost::shared_ptr<IPlaybackData>();
  return session->playbackData(*this);
}

}  // namespace Tulk

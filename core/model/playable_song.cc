/*
 * Ties a song's record to the session that can stream it; the constructors differ only in where
 * the record comes from, and playbackData asks the session anew at each call.
 */
#include "core/model/playable_song.h"

#include <boost/make_shared.hpp>

#include "core/model/i_session.h"
#include "core/model/library_schema.h"

namespace Tulk {

PlayableSong::PlayableSong(boost::shared_ptr<Base::ManagedObject> const& object,
                           boost::weak_ptr<ISession> const& owner)
    : PersistentSong(object), _owner(owner) {}

// makeSongObject is static, so it can run here, before the base class has been constructed.
PlayableSong::PlayableSong(std::string const& id, boost::weak_ptr<ISession> const& owner)
    : PersistentSong(makeSongObject(id)), _owner(owner) {}

boost::shared_ptr<IPlaybackData> PlayableSong::playbackData() const {
  // The locked pointer keeps the session alive until the call returns, even if its other owners
  // let go meanwhile.
  boost::shared_ptr<ISession> const owner = _owner.lock();
  if (!owner) return boost::shared_ptr<IPlaybackData>();
  return owner->playbackData(*this);
}

boost::shared_ptr<Base::ManagedObject> PlayableSong::makeSongObject(std::string const& id) {
  boost::shared_ptr<Base::ManagedObject> const object =
      boost::make_shared<Base::ManagedObject>(songEntityDescription());
  object->setValueForKey("id", Base::AttributeValue(id));
  return object;
}

}  // namespace Tulk

// The attribute access of every song kind, on a managed object of the
// store: text is trimmed of spaces, the four name keys get a lower-cased
// companion, and reads convert the stored kind as the store converts it.
//
// Never made by itself: the session's song kinds complete save, session and
// playbackData. One record may back several songs; writes through any of
// them reach it.
//
// Thread safety: each single read or write is atomic (the managed object's
// lock); a name key's write is two writes, the companion first. Needs
// Base::initGlobalLocale for the companions.
#ifndef TULK_CORE_MODEL_PERSISTENT_SONG_H_
#define TULK_CORE_MODEL_PERSISTENT_SONG_H_

#include <boost/shared_ptr.hpp>

#include "core/model/song.h"
#include "core/store/managed_object.h"

namespace Tulk {

class SongKeys;

class PersistentSong : public ISong {
 public:
  explicit PersistentSong(boost::shared_ptr<Base::ManagedObject> const& object);

  void setString(std::string const& key, std::string const& value) override;
  std::string id() const override;
  // Final: SongKeys reads the values of a stored song in one snapshot and
  // converts them as these do.
  std::string stringForKey(std::string const& key) const final;
  std::uint64_t uintForKey(std::string const& key) const final;
  float floatForKey(std::string const& key) const final;
  void setUint(std::string const& key, unsigned long long const& value) override;
  void setFloat(std::string const& key, float const& value) override;
  // Every value stored here equals the other song's value of its key (keys
  // only the other song holds are not looked at); a "lastPlayed" of 0 on
  // either side matches any.
  bool hasSameValues(ISong const& other) const override;

  // Rises with every write to the song's values through its object; lets
  // a holder of values derived from the song tell when they are stale.
  std::uint64_t changeCount() const { return _object->changeCount(); }
  // All values at once, shared with the object (Base::ManagedObject::values).
  boost::shared_ptr<Base::AttributeValues const> values() const { return _object->values(); }
  // The keys SongKeys made of the values, kept with the song.
  boost::shared_ptr<SongKeys const> keptKeys() const;
  void keepKeys(boost::shared_ptr<SongKeys const> const& keys) const;

  // Queues the removal of the song's stored record when it is filed under
  // the list listId ("all": the library); the song lives on in memory.
  void removeRecordOfList(std::string const& listId) const;

 protected:
  boost::shared_ptr<Base::ManagedObject> const& object() const { return _object; }

  // As the setters of this class, but the values are held back from the
  // store (Base::ManagedObject::holdValueForKey): readable at once, stored
  // only once the same keys are written by a setter.
  void holdString(std::string const& key, std::string const& value);
  void holdUint(std::string const& key, unsigned long long value);
  void holdFloat(std::string const& key, float value);

 private:
  enum class Write { Stored, Held };
  void write(std::string const& key, Base::AttributeValue const& value, Write how);
  void writeString(std::string const& key, std::string const& value, Write how);

  boost::shared_ptr<Base::ManagedObject> _object;
  // Read and replaced atomically (boost::atomic_load / atomic_store).
  mutable boost::shared_ptr<SongKeys const> _keys;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_PERSISTENT_SONG_H_

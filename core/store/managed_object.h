// One stored object as its holder sees it, read and written by attribute
// name. A handle keeps its own cache of the values: writes go to the cache
// at once and to the origin through the document's executor. A handle made
// by a document's fetch or insert starts with its values (the very map its
// origin holds, shared until one of the two writes), so no read waits; a
// handle made from a bare origin fills its cache from the origin at its
// first read.
//
// A handle made for a live owner deletes its record (and its children's,
// one level deep) when it goes while the owner is still alive; when the
// owner is gone first, or there was none, the record stays. A handle
// without an origin is an in-memory object that is never stored.
//
// Thread safety: every operation may be called from any thread; a per-object
// spin lock serialises them. A first read that fills the cache waits for the
// document's executor without holding that lock.

#ifndef TULK_CORE_STORE_MANAGED_OBJECT_H_
#define TULK_CORE_STORE_MANAGED_OBJECT_H_

#include <atomic>
#include <cstdint>
#include <string>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "core/store/attribute_values.h"
#include "core/store/entity_description.h"
#include "core/store/managed_object_origin.h"

namespace Base {

class ManagedObject {
 public:
  // A stored object. It had an owner when the owner yields an object now.
  ManagedObject(boost::shared_ptr<ManagedObjectOrigin> const& origin,
                boost::weak_ptr<void const> const& owner);
  // The same, starting with the origin's values: on the document's executor
  // only (or before the origin was handed to anyone).
  struct WithOriginValues {};
  ManagedObject(boost::shared_ptr<ManagedObjectOrigin> const& origin,
                boost::weak_ptr<void const> const& owner, WithOriginValues);
  // An in-memory object.
  explicit ManagedObject(EntityDescription const& entity);
  ~ManagedObject();

  ManagedObject(ManagedObject const&) = delete;
  ManagedObject& operator=(ManagedObject const&) = delete;

  AttributeValues attributes() const;
  // The values as this handle sees them now, without copying the map; a
  // later write of the handle does not change the map handed out.
  boost::shared_ptr<AttributeValues const> values() const;
  // AttributeValue::null() (integer 0) when the object has no such value.
  AttributeValue valueForKey(std::string const& name) const;
  void setValueForKey(std::string const& name, AttributeValue const& value);
  // Writes the value for this handle's readers only: its origin, and so
  // the database, is not given it until a setValueForKey of the same name
  // (a value that must not be stored before something else is). Meanwhile
  // the handle counts as holding writes not in its origin, so a fetch does
  // not refresh it; held values the handle takes with it when it goes are
  // never stored. As setValueForKey for an in-memory object.
  void holdValueForKey(std::string const& name, AttributeValue const& value);

  // Rises with every write through this handle; may be read from any
  // thread without the lock.
  std::uint64_t changeCount() const {
    return _changes.load(std::memory_order_acquire);
  }
  // Rises with every write through any handle of the process: values
  // derived from handles at one epoch are all still current while it has
  // not moved.
  static std::uint64_t writeEpoch();

  // Whether this handle holds a write its origin has not been given yet
  // (the write's task has not run, or the value is held). On the origin's
  // executor only.
  bool hasWritesNotInOrigin() const;

  EntityDescription const& entity() const { return _entity; }
  // None for an in-memory object.
  boost::shared_ptr<ManagedObjectOrigin> const& origin() const {
    return _origin;
  }

 private:
  void lock() const;
  void unlock() const;
  // Called and returns with the lock held.
  void fillCache() const;
  // Writes the cache; returns with the lock held.
  void writeCache(std::string const& name, AttributeValue const& value);

  // Never null. Shared with the origin, or with readers of values(): a
  // write while anyone else holds it goes into a copy.
  mutable boost::shared_ptr<AttributeValues> _cache;
  EntityDescription _entity;
  boost::weak_ptr<void const> _owner;
  bool _hadOwner;
  mutable int _loadedVersion;
  mutable std::atomic<std::uint32_t> _lock;
  boost::shared_ptr<ManagedObjectOrigin> _origin;
  std::atomic<std::uint64_t> _changes;
};

}  // namespace Base

#endif  // TULK_CORE_STORE_MANAGED_OBJECT_H_

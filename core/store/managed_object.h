// One stored object as its holder sees it, read and written by attribute
// name. A handle keeps its own cache of the values: the first read fills it
// from the origin, writes go to the cache at once and to the origin through
// the document's executor, so reads after the first never wait.
//
// A handle made for a live owner deletes its record (and its children's,
// one level deep) when it goes while the owner is still alive; when the
// owner is gone first, or there was none, the record stays. A handle
// without an origin is an in-memory object that is never stored.
//
// Thread safety: every operation may be called from any thread; a per-object
// spin lock serialises them. The first read waits for the document's
// executor without holding that lock.

#ifndef TULK_CORE_STORE_MANAGED_OBJECT_H_
#define TULK_CORE_STORE_MANAGED_OBJECT_H_

#include <atomic>
#include <cstdint>
#include <string>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "core/store/attribute_value.h"
#include "core/store/entity_description.h"
#include "core/store/managed_object_origin.h"

namespace Base {

class ManagedObject {
 public:
  // A stored object. It had an owner when the owner yields an object now.
  ManagedObject(boost::shared_ptr<ManagedObjectOrigin> const& origin,
                boost::weak_ptr<void const> const& owner);
  // An in-memory object.
  explicit ManagedObject(EntityDescription const& entity);
  ~ManagedObject();

  ManagedObject(ManagedObject const&) = delete;
  ManagedObject& operator=(ManagedObject const&) = delete;

  AttributeValues attributes() const;
  // AttributeValue::null() (integer 0) when the object has no such value.
  AttributeValue valueForKey(std::string const& name) const;
  void setValueForKey(std::string const& name, AttributeValue const& value);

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

  mutable AttributeValues _cache;
  EntityDescription _entity;
  boost::weak_ptr<void const> _owner;
  bool _hadOwner;
  mutable int _loadedVersion;
  mutable std::atomic<std::uint32_t> _lock;
  boost::shared_ptr<ManagedObjectOrigin> _origin;
};

}  // namespace Base

#endif  // TULK_CORE_STORE_MANAGED_OBJECT_H_

#include "core/store/managed_object.h"

#include <time.h>

#include <boost/make_shared.hpp>

#include "core/base/containers.h"

namespace Base {

namespace {

std::atomic<std::uint64_t> writes(1);

}  // namespace

std::uint64_t ManagedObject::writeEpoch() {
  return writes.load(std::memory_order_acquire);
}

ManagedObject::ManagedObject(
    boost::shared_ptr<ManagedObjectOrigin> const& origin,
    boost::weak_ptr<void const> const& owner)
    : _cache(boost::make_shared<AttributeValues>()),
      _entity(origin->entity()),
      _owner(owner),
      _hadOwner(owner.lock() != nullptr),
      _loadedVersion(0),
      _lock(0),
      _origin(origin),
      _changes(0) {}

ManagedObject::ManagedObject(
    boost::shared_ptr<ManagedObjectOrigin> const& origin,
    boost::weak_ptr<void const> const& owner, WithOriginValues)
    : _cache(origin->sharedValues()),
      _entity(origin->entity()),
      _owner(owner),
      _hadOwner(owner.lock() != nullptr),
      _loadedVersion(origin->version()),
      _lock(0),
      _origin(origin),
      _changes(0) {}

ManagedObject::ManagedObject(EntityDescription const& entity)
    : _cache(boost::make_shared<AttributeValues>()),
      _entity(entity),
      _hadOwner(false),
      _loadedVersion(0),
      _lock(0),
      _changes(0) {}

ManagedObject::~ManagedObject() {
  // An owner that is itself going no longer yields itself here, so its
  // objects keep their records.
  if (_hadOwner && _origin && _owner.lock()) _origin->removeFromStore();
}

void ManagedObject::lock() const {
  std::uint32_t expected = 0;
  while (!_lock.compare_exchange_weak(expected, 1, std::memory_order_acquire)) {
    expected = 0;
    timespec const pause = {0, 2000000};
    nanosleep(&pause, nullptr);
  }
}

void ManagedObject::unlock() const { _lock.store(0, std::memory_order_release); }

void ManagedObject::fillCache() const {
  if (_loadedVersion != 0 || !_origin) return;
  int const version = _origin->version();
  // Wait for the executor without the lock: a refresh by the document's
  // fetch writes through this handle on that executor and needs the lock.
  unlock();
  boost::shared_ptr<AttributeValues> snapshot =
      boost::make_shared<AttributeValues>(_origin->attributesSync());
  lock();
  if (_loadedVersion != 0) return;
  // Before the first fill the cache holds only this handle's own writes;
  // they are at least as new as the snapshot (each reaches the origin in
  // order, possibly after the snapshot was taken).
  for (AttributeValues::const_iterator it = _cache->begin();
       it != _cache->end(); ++it)
    mapSetValue(*snapshot, it->first, it->second);
  _cache.swap(snapshot);
  _loadedVersion = version;
}

bool ManagedObject::hasWritesNotInOrigin() const {
  if (!_origin) return false;
  lock();
  // Before its first fill the cache holds this handle's own writes only.
  bool const pending = _loadedVersion == 0
                           ? !_cache->empty()
                           : _cache != _origin->sharedValues() && *_cache != _origin->values();
  unlock();
  return pending;
}

AttributeValues ManagedObject::attributes() const {
  lock();
  fillCache();
  AttributeValues copy = *_cache;
  unlock();
  return copy;
}

boost::shared_ptr<AttributeValues const> ManagedObject::values() const {
  lock();
  fillCache();
  boost::shared_ptr<AttributeValues const> shared = _cache;
  unlock();
  return shared;
}

AttributeValue ManagedObject::valueForKey(std::string const& name) const {
  lock();
  fillCache();
  AttributeValues::const_iterator it = _cache->find(name);
  AttributeValue value =
      it == _cache->end() ? AttributeValue::null() : it->second;
  unlock();
  return value;
}

void ManagedObject::writeCache(std::string const& name, AttributeValue const& value) {
  lock();
  // A map that the origin or a reader still shares stays as it is. Only
  // holders can copy the pointer and the count is read with acquire, so a
  // count of 1 means nobody else reads the map any more.
  if (_cache.use_count() != 1)
    _cache = boost::make_shared<AttributeValues>(*_cache);
  mapSetValue(*_cache, name, value);
  _changes.fetch_add(1, std::memory_order_acq_rel);
  writes.fetch_add(1, std::memory_order_acq_rel);
}

void ManagedObject::setValueForKey(std::string const& name,
                                   AttributeValue const& value) {
  writeCache(name, value);
  // Under the lock, so that writes reach the origin in the order the cache
  // took them.
  boost::shared_ptr<ManagedObjectOrigin> origin = _origin;
  if (origin) origin->setValueForKey(name, value);
  unlock();
}

void ManagedObject::holdValueForKey(std::string const& name,
                                    AttributeValue const& value) {
  writeCache(name, value);
  unlock();
}

}  // namespace Base

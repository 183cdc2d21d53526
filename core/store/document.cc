#include "core/store/document.h"

#include <chrono>
#include <thread>

#include <boost/make_shared.hpp>
#include <boost/thread/locks.hpp>

#include "core/base/thread.h"

namespace Base {

boost::shared_ptr<Document> Document::create(ManagedObjectModel const& model) {
  boost::shared_ptr<Document> document = SharedFromThis<Document>(model).get();
  boost::weak_ptr<Document> const weak = document;
  Thread maintenance([weak] { runMaintenance(weak); });
  maintenance.detach();
  return document;
}

Document::Document(ManagedObjectModel const& model)
    : _model(model),
      _executor(boost::make_shared<SerialExecutor>()),
      _objectsByKey(16) {}

// Waiting changes are dropped: only the sweep writes.
Document::~Document() {}

void Document::runMaintenance(boost::weak_ptr<Document> const& weak) {
  for (;;) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    boost::shared_ptr<Document> document = weak.lock();
    if (!document) return;
    document->_executor->addTask([document] { document->sweep(); });
  }
}

void Document::open(std::string const& path) {
  boost::lock_guard<boost::mutex> opening(_openMutex);
  if (isOpen()) return;
  boost::shared_ptr<PersistentStore> store = PersistentStore::create(path);
  if (!store->open()) return;
  boost::lock_guard<boost::mutex> lock(_mutex);
  _store = store;
}

bool Document::isOpen() const { return store() != nullptr; }

boost::shared_ptr<PersistentStore> Document::store() const {
  boost::lock_guard<boost::mutex> lock(_mutex);
  return _store;
}

Document::Objects Document::fetch(EntityDescription const& entity,
                                  DbPredicate const& predicate,
                                  boost::weak_ptr<void const> const& owner) {
  Objects objects;
  boost::shared_ptr<PersistentStore> const store = this->store();
  if (!store) return objects;
  boost::shared_ptr<Document> self = shared_from_this();
  _executor->addTaskAndWait([&] {
    PersistentStore::Origins const origins =
        store->fetch(entity, predicate, _executor, self);
    objects.reserve(origins.size());
    boost::lock_guard<boost::mutex> lock(_mutex);
    bool const ownerLive = owner.lock() != nullptr;
    for (std::size_t i = 0; i < origins.size(); ++i) {
      boost::shared_ptr<ManagedObjectOrigin> const& origin = origins[i];
      if (!ownerLive) {
        objects.push_back(boost::make_shared<ManagedObject>(origin, owner));
        continue;
      }
      // On the executor, so the origin's values may be read in place.
      std::string const key = store->keyFor(entity, origin->values());
      if (key.empty()) {
        objects.push_back(boost::make_shared<ManagedObject>(origin, owner));
        continue;
      }
      boost::weak_ptr<ManagedObject>& entry = _objectsByKey[key];
      if (boost::shared_ptr<ManagedObject> live = entry.lock()) {
        AttributeValues const& values = origin->values();
        for (AttributeValues::const_iterator it = values.begin();
             it != values.end(); ++it)
          live->setValueForKey(it->first, it->second);
        objects.push_back(live);
      } else {
        boost::shared_ptr<ManagedObject> object =
            boost::make_shared<ManagedObject>(origin, owner);
        entry = object;
        objects.push_back(object);
      }
    }
  });
  return objects;
}


boost::shared_ptr<ManagedObject> Document::insert(
    EntityDescription const& entity, AttributeValues const& values,
    boost::weak_ptr<void const> const& owner) {
  boost::shared_ptr<Document> self = shared_from_this();
  boost::shared_ptr<PersistentStore> const store = this->store();
  if (!store) return boost::shared_ptr<ManagedObject>();
  if (!owner.lock()) {
    return boost::make_shared<ManagedObject>(
        ManagedObjectOrigin::create(entity, _executor, self, values), owner);
  }
  std::string const key = store->keyFor(entity, values);
  // The lookup and the registration share one hold of the mutex, so that
  // concurrent inserts of one new key yield one object.
  boost::shared_ptr<ManagedObject> object;
  boost::lock_guard<boost::mutex> lock(_mutex);
  if (!key.empty()) {
    boost::weak_ptr<ManagedObject>& entry = _objectsByKey[key];
    object = entry.lock();
    if (object) return object;
    object = boost::make_shared<ManagedObject>(
        ManagedObjectOrigin::create(entity, _executor, self, values), owner);
    entry = object;
  } else {
    object = boost::make_shared<ManagedObject>(
        ManagedObjectOrigin::create(entity, _executor, self, values), owner);
  }
  return object;
}

void Document::markDirty(boost::shared_ptr<ManagedObjectOrigin> const& origin) {
  boost::lock_guard<boost::mutex> lock(_mutex);
  if (!_store) return;
  if (_dirtySet.insert(origin.get()).second) _dirtyOrigins.push_back(origin);
}

void Document::sweep() {
  {
    boost::lock_guard<boost::mutex> lock(_mutex);
    for (auto it = _objectsByKey.begin(); it != _objectsByKey.end();) {
      if (it->second.expired())
        it = _objectsByKey.erase(it);
      else
        ++it;
    }
    for (std::size_t i = 0; i < _failedOrigins.size(); ++i) {
      if (_dirtySet.insert(_failedOrigins[i].get()).second)
        _dirtyOrigins.push_back(_failedOrigins[i]);
    }
    _failedOrigins.clear();
  }
  saveChanges();
}

bool Document::keyHeldByOtherObject(
    std::string const& key, ManagedObjectOrigin const* origin,
    boost::shared_ptr<ManagedObject>* holder) const {
  boost::unordered_map<std::string, boost::weak_ptr<ManagedObject>>::
      const_iterator entry = _objectsByKey.find(key);
  if (entry == _objectsByKey.end()) return false;
  *holder = entry->second.lock();
  return *holder && (*holder)->origin().get() != origin;
}

void Document::saveChanges() {
  boost::shared_ptr<ManagedObjectOrigin> origin;
  boost::shared_ptr<PersistentStore> store;
  {
    boost::lock_guard<boost::mutex> lock(_mutex);
    if (_dirtyOrigins.empty()) return;
    origin = _dirtyOrigins.front();
    _dirtyOrigins.pop_front();
    _dirtySet.erase(origin.get());
    store = _store;
  }

  bool saved;
  if (origin->isDeleted()) {
    // A newer live object may hold the key by now (the removal of the old
    // one was queued after the new one's first change): its record is not
    // the old object's to delete.
    std::string const key = store->keyFor(origin->entity(), origin->values());
    boost::shared_ptr<ManagedObject> holder;
    bool superseded;
    {
      boost::lock_guard<boost::mutex> lock(_mutex);
      superseded = !key.empty() && keyHeldByOtherObject(key, origin.get(), &holder);
    }
    holder.reset();  // outside the mutex: it may be the last reference
    saved = superseded || store->remove(origin, origin->storedKey());
    if (saved) origin->setStoredKey(std::string());
  } else {
    std::string key;
    saved = store->save(origin, origin->storedKey(), &key);
    if (saved) origin->setStoredKey(key);
  }
  if (!saved) {
    boost::lock_guard<boost::mutex> lock(_mutex);
    _failedOrigins.push_back(origin);
  }

  boost::shared_ptr<Document> self = shared_from_this();
  _executor->addTask([self] { self->saveChanges(); });
}

}  // namespace Base

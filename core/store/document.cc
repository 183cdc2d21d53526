#include "core/store/document.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <limits>
#include <thread>

#include <boost/make_shared.hpp>
#include <boost/thread/locks.hpp>

#include "core/base/log_stream.h"
#include "core/base/thread.h"

namespace Base {

namespace {

// Every document made in the process, for flushAllDocuments; expired
// entries are dropped as new documents come.
boost::mutex gDocumentsMutex;
std::vector<boost::weak_ptr<Document>>& liveDocuments() {
  static std::vector<boost::weak_ptr<Document>>* documents =
      new std::vector<boost::weak_ptr<Document>>();
  return *documents;
}

}  // namespace

boost::shared_ptr<Document> Document::create(ManagedObjectModel const& model) {
  boost::shared_ptr<Document> document = SharedFromThis<Document>(model).get();
  boost::weak_ptr<Document> const weak = document;
  {
    boost::lock_guard<boost::mutex> lock(gDocumentsMutex);
    std::vector<boost::weak_ptr<Document>>& documents = liveDocuments();
    documents.erase(std::remove_if(documents.begin(), documents.end(),
                                   [](boost::weak_ptr<Document> const& d) { return d.expired(); }),
                    documents.end());
    documents.push_back(weak);
  }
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
  if (_closed || isOpen()) return;
  // The store that failed before, so that it logs a lasting failure once.
  if (!_unopened || _unopenedPath != path) {
    _unopened = PersistentStore::create(path);
    _unopenedPath = path;
  }
  openStore(_unopened);
}

bool Document::openStore(boost::shared_ptr<PersistentStore> store) {  // a copy: it may be _unopened
  bool const opened = store->open();
  OpenFailure const failure = opened ? OpenFailure::kNone : store->openFailure();
  _unopened = !opened && mayPass(failure) ? store : boost::shared_ptr<PersistentStore>();
  boost::lock_guard<boost::mutex> writing(_writeMutex);
  boost::lock_guard<boost::mutex> lock(_mutex);
  if (opened) _store = store;
  bool const changed = opened || failure != _openFailure;
  _openFailure = failure;
  return changed;
}

void Document::retryOpen() {
  // An open under way on another thread is not waited for: the next sweep
  // comes soon enough.
  boost::unique_lock<boost::mutex> opening(_openMutex, boost::try_to_lock);
  if (!opening.owns_lock() || _closed || !_unopened || isOpen()) return;
  // The same store again, so that it logs its failure once.
  if (!openStore(_unopened)) return;
  opening.unlock();
  OpenListener listener;
  OpenFailure failure;
  {
    boost::lock_guard<boost::mutex> lock(_mutex);
    listener = _openListener;
    failure = _openFailure;
  }
  if (failure == OpenFailure::kNone) LogStream() << "the store opened after all";
  if (listener) listener(failure);
}

bool Document::isOpen() const { return store() != nullptr; }

OpenFailure Document::openFailure() const {
  boost::lock_guard<boost::mutex> lock(_mutex);
  return _openFailure;
}

void Document::setOpenListener(OpenListener const& listener) {
  boost::lock_guard<boost::mutex> lock(_mutex);
  _openListener = listener;
}

void Document::close() {
  {
    boost::lock_guard<boost::mutex> opening(_openMutex);
    _closed = true;
    _unopened.reset();
  }
  // On the executor, after every read and write queued before it: none of
  // them can then be using the database while it is released.
  _executor->addTaskAndWait([this] {
    saveEverything();
    boost::shared_ptr<PersistentStore> store;
    {
      boost::lock_guard<boost::mutex> writing(_writeMutex);
      boost::lock_guard<boost::mutex> lock(_mutex);
      store.swap(_store);
      _dirtyOrigins.clear();
      _dirtyPlaces.clear();
      _failedOrigins.clear();
      _waitingRecords.clear();
    }
    if (store) store->close();
  });
}

void Document::saveEverything() {
  if (!takeWritesAgain()) return;
  std::vector<boost::shared_ptr<ManagedObjectOrigin>> failed;
  {
    boost::lock_guard<boost::mutex> lock(_mutex);
    failed.swap(_failedOrigins);
  }
  for (std::size_t i = 0; i < failed.size(); ++i) markDirty(failed[i]);
  while (saveOneChange()) {
  }
}

void Document::flush() {
  _executor->addTaskAndWait([this] { saveEverything(); });
}

void Document::flushAllDocuments() {
  std::vector<boost::weak_ptr<Document>> documents;
  {
    boost::lock_guard<boost::mutex> lock(gDocumentsMutex);
    documents = liveDocuments();
  }
  for (boost::weak_ptr<Document> const& weak : documents) {
    if (boost::shared_ptr<Document> const document = weak.lock()) document->flush();
  }
}

boost::shared_ptr<PersistentStore> Document::store() const {
  boost::lock_guard<boost::mutex> lock(_mutex);
  return _store;
}

Document::Objects Document::fetch(EntityDescription const& entity,
                                  DbPredicate const& predicate,
                                  boost::weak_ptr<void const> const& owner) {
  return fetch(entity, predicate, owner, std::numeric_limits<std::size_t>::max(),
               ObjectParts());
}

Document::Objects Document::fetch(EntityDescription const& entity,
                                  DbPredicate const& predicate,
                                  boost::weak_ptr<void const> const& owner,
                                  std::size_t partSize, ObjectParts const& parts) {
  Objects objects;
  boost::shared_ptr<PersistentStore> const store = this->store();
  if (!store) return objects;
  boost::shared_ptr<Document> self = shared_from_this();
  _executor->addTaskAndWait([&] {
    bool const ownerLive = owner.lock() != nullptr;
    Objects part;
    store->fetchInParts(
        entity, predicate, _executor, self, partSize,
        [&](PersistentStore::Origins& origins) {
          part.clear();
          part.reserve(origins.size());
          {
            boost::lock_guard<boost::mutex> lock(_mutex);
            // Grown for the part only when it would not fit, and then at
            // least doubled: a reserve at every part would rebuild the
            // whole registry part after part.
            std::size_t const needed = _objectsByKey.size() + origins.size();
            if (ownerLive && needed > _objectsByKey.bucket_count() * _objectsByKey.max_load_factor())
              _objectsByKey.reserve(std::max(needed, 2 * _objectsByKey.size()));
            for (std::size_t i = 0; i < origins.size(); ++i)
              part.push_back(objectFor(*store, entity, origins[i], owner, ownerLive));
          }
          if (parts) parts(part);
          if (objects.empty()) {
            objects.swap(part);
          } else {
            objects.insert(objects.end(), std::make_move_iterator(part.begin()),
                           std::make_move_iterator(part.end()));
          }
        });
  });
  return objects;
}

boost::shared_ptr<ManagedObject> Document::objectFor(
    PersistentStore const& store, EntityDescription const& entity,
    boost::shared_ptr<ManagedObjectOrigin> const& origin,
    boost::weak_ptr<void const> const& owner, bool ownerLive) {
  // Each handle is given its origin's values here, on the executor, so that
  // no first read has to wait for the executor.
  ManagedObject::WithOriginValues const withValues{};
  if (!ownerLive) return boost::make_shared<ManagedObject>(origin, owner, withValues);
  // On the executor, so the origin's values may be read in place.
  std::string key = store.keyFor(entity, origin->values());
  if (key.empty()) return boost::make_shared<ManagedObject>(origin, owner, withValues);
  boost::weak_ptr<ManagedObject>& entry = _objectsByKey[std::move(key)];
  if (boost::shared_ptr<ManagedObject> live = entry.lock()) {
    // Its own changes not yet written are newer than the record: a refresh
    // would put the record's older values back over them.
    if (hasUnwrittenChanges(*live)) return live;
    AttributeValues const& values = origin->values();
    for (AttributeValues::const_iterator it = values.begin(); it != values.end(); ++it)
      live->setValueForKey(it->first, it->second);
    return live;
  }
  boost::shared_ptr<ManagedObject> object =
      boost::make_shared<ManagedObject>(origin, owner, withValues);
  entry = object;
  return object;
}

bool Document::hasUnwrittenChanges(ManagedObject const& object) const {
  boost::shared_ptr<ManagedObjectOrigin> const& origin = object.origin();
  if (!origin) return false;
  if (_dirtyPlaces.count(origin.get()) != 0) return true;
  if (std::find(_failedOrigins.begin(), _failedOrigins.end(), origin) != _failedOrigins.end())
    return true;
  return object.hasWritesNotInOrigin();
}

boost::shared_ptr<ManagedObject> Document::insert(
    EntityDescription const& entity, AttributeValues const& values,
    boost::weak_ptr<void const> const& owner) {
  boost::shared_ptr<Document> self = shared_from_this();
  boost::shared_ptr<PersistentStore> const store = this->store();
  if (!store) return boost::shared_ptr<ManagedObject>();
  // A new origin has no task yet: its handle may share its values at once.
  ManagedObject::WithOriginValues const withValues{};
  if (!owner.lock()) {
    return boost::make_shared<ManagedObject>(
        ManagedObjectOrigin::create(entity, _executor, self, values), owner,
        withValues);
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
        ManagedObjectOrigin::create(entity, _executor, self, values), owner,
        withValues);
    entry = object;
  } else {
    object = boost::make_shared<ManagedObject>(
        ManagedObjectOrigin::create(entity, _executor, self, values), owner,
        withValues);
  }
  return object;
}

bool Document::changeKey(boost::shared_ptr<ManagedObject> const& object,
                         AttributeValue const& value) {
  boost::shared_ptr<PersistentStore> const store = this->store();
  if (!store || !object) return false;
  EntityDescription const& entity = object->entity();
  std::string const& name = entity.keyAttributeName();
  if (name.empty()) return false;
  AttributeValues values = object->attributes();
  std::string const oldKey = store->keyFor(entity, values);
  values.erase(name);
  values.emplace(AttributeName(name), value);
  std::string const newKey = store->keyFor(entity, values);
  if (newKey.empty()) return false;
  // The registration and the write share one hold of the mutex (the
  // document's before the object's), so that no fetch or insert sees the
  // object under neither key.
  boost::lock_guard<boost::mutex> lock(_mutex);
  auto const held = _objectsByKey.find(newKey);
  if (held != _objectsByKey.end()) {
    boost::shared_ptr<ManagedObject> const other = held->second.lock();
    if (other && other != object) return false;
  }
  auto const old = _objectsByKey.find(oldKey);
  if (old != _objectsByKey.end() && old->second.lock() == object) _objectsByKey.erase(old);
  _objectsByKey[newKey] = object;
  object->setValueForKey(name, value);
  return true;
}

void Document::markDirty(boost::shared_ptr<ManagedObjectOrigin> const& origin) {
  boost::lock_guard<boost::mutex> lock(_mutex);
  if (!_store) return;
  auto place = _dirtyPlaces.find(origin.get());
  if (place == _dirtyPlaces.end()) {
    _dirtyPlaces.emplace(origin.get(),
                         _dirtyOrigins.insert(_dirtyOrigins.end(), origin));
  } else {
    // Moves to the end without allocating.
    _dirtyOrigins.splice(_dirtyOrigins.end(), _dirtyOrigins, place->second);
  }
}

void Document::sweep() {
  retryOpen();
  {
    boost::lock_guard<boost::mutex> lock(_mutex);
    for (auto it = _objectsByKey.begin(); it != _objectsByKey.end();) {
      if (it->second.expired())
        it = _objectsByKey.erase(it);
      else
        ++it;
    }
  }
  if (!takeWritesAgain()) return;
  // Retried after this sweep's other changes, as if changed now.
  std::vector<boost::shared_ptr<ManagedObjectOrigin>> failed;
  {
    boost::lock_guard<boost::mutex> lock(_mutex);
    failed.swap(_failedOrigins);
  }
  for (std::size_t i = 0; i < failed.size(); ++i) markDirty(failed[i]);
  saveChanges();
}

bool Document::keyHeldByOtherObject(std::string const& key,
                                    ManagedObjectOrigin const* origin) const {
  // Declared before the lock: if this is the last reference, the object
  // goes after the mutex is released.
  boost::shared_ptr<ManagedObject> holder;
  boost::lock_guard<boost::mutex> lock(_mutex);
  auto const entry = _objectsByKey.find(key);
  if (entry == _objectsByKey.end()) return false;
  holder = entry->second.lock();
  return holder && holder->origin().get() != origin;
}

void Document::saveChanges() {
  if (!saveOneChange()) return;
  boost::shared_ptr<Document> self = shared_from_this();
  _executor->addTask([self] { self->saveChanges(); });
}

bool Document::saveOneChange() {
  boost::shared_ptr<ManagedObjectOrigin> origin;
  boost::shared_ptr<PersistentStore> store;
  {
    boost::lock_guard<boost::mutex> lock(_mutex);
    if (_dirtyOrigins.empty() || !_store || _writesRefused) return false;
    origin = _dirtyOrigins.front();
    _dirtyOrigins.pop_front();
    _dirtyPlaces.erase(origin.get());
    store = _store;
  }
  saveOrigin(origin, *store);
  return true;
}

bool Document::writeNow(boost::shared_ptr<ManagedObjectOrigin> const& origin) {
  if (!origin) return false;
  bool written = false;
  _executor->addTaskAndWait([&] {
    boost::shared_ptr<PersistentStore> store;
    {
      boost::lock_guard<boost::mutex> lock(_mutex);
      // Refused: it waits with the others, to be written in their order.
      if (!_store || _writesRefused) return;
      store = _store;
      auto const place = _dirtyPlaces.find(origin.get());
      if (place == _dirtyPlaces.end()) {
        // Nothing of it waits: written already.
        written = true;
        return;
      }
      _dirtyOrigins.erase(place->second);
      _dirtyPlaces.erase(place);
    }
    written = saveOrigin(origin, *store);
  });
  return written;
}

bool Document::saveOrigin(boost::shared_ptr<ManagedObjectOrigin> const& origin,
                          PersistentStore& store) {
  bool saved = false;
  {
    boost::lock_guard<boost::mutex> writing(_writeMutex);
    // A write made apart from the executor may have been refused since
    // this origin was taken: nothing goes behind it.
    if (!_writesRefused) {
      if (origin->isDeleted()) {
        // Records that live objects hold now are theirs: a newer object
        // under the same key (whose change may have been queued before this
        // removal) or a child still in use.
        ManagedObjectOrigin const* const removed = origin.get();
        saved = store.remove(origin, origin->storedKey(),
                             [this, removed](std::string const& key) {
                               return keyHeldByOtherObject(key, removed);
                             });
        if (saved) origin->setStoredKey(std::string());
      } else {
        std::string key;
        saved = store.save(origin, origin->storedKey(), &key);
        if (saved) origin->setStoredKey(key);
      }
    }
    if (saved) return true;
    boost::lock_guard<boost::mutex> lock(_mutex);
    _failedOrigins.push_back(origin);
    if (!_writesRefused) _refusalUntold = true;
    _writesRefused = true;
  }
  tellRefusalIfUntold();
  return false;
}

bool Document::putRecordNow(EntityDescription const& entity, AttributeValues const& values) {
  return writeRecordNow(entity, values, false);
}

bool Document::removeRecordNow(EntityDescription const& entity, AttributeValues const& values) {
  return writeRecordNow(entity, values, true);
}

bool Document::writeRecordNow(EntityDescription const& entity, AttributeValues const& values,
                              bool remove) {
  bool refused = false;
  {
    // The write lock alone: the document's mutex may be held for a while by
    // a fetch under way, registering its objects.
    boost::lock_guard<boost::mutex> writing(_writeMutex);
    boost::shared_ptr<PersistentStore> const store = _store;
    if (!store) return false;
    std::string const key = store->keyFor(entity, values);
    if (key.empty()) {
      LogStream() << "not writing a " << entity.name() << " record without its key attribute";
      return false;
    }
    if (!_writesRefused) {
      if (remove ? store->deleteRecord(key) : store->putRecord(key, values)) return true;
      boost::lock_guard<boost::mutex> lock(_mutex);
      _writesRefused = true;
      _refusalUntold = true;
      refused = true;
    }
    // The latest change of a record replaces its earlier one.
    _waitingRecords.remove_if([&key](WaitingRecord const& record) { return record.key == key; });
    _waitingRecords.push_back(
        WaitingRecord{key, remove ? boost::none : boost::make_optional(values)});
  }
  if (refused) {
    // Told on the executor, as the refusals met there are.
    boost::shared_ptr<Document> const self = shared_from_this();
    _executor->addTask([self] { self->tellRefusalIfUntold(); });
  }
  return false;
}

bool Document::writeWaitingRecords(PersistentStore& store) {
  while (!_waitingRecords.empty()) {
    WaitingRecord const& record = _waitingRecords.front();
    bool const written =
        record.values ? store.putRecord(record.key, *record.values) : store.deleteRecord(record.key);
    if (!written) return false;
    _waitingRecords.pop_front();
  }
  return true;
}

bool Document::takeWritesAgain() {
  boost::shared_ptr<PersistentStore> store;
  {
    boost::lock_guard<boost::mutex> lock(_mutex);
    if (!_writesRefused) return true;
    store = _store;
  }
  // Without the write lock: while writes are refused nobody writes, so the
  // database may be opened anew; writers meanwhile leave their records
  // waiting rather than wait for the open.
  if (!store || !store->takesWrites() || !store->reopen()) return false;
  {
    boost::lock_guard<boost::mutex> writing(_writeMutex);
    // The records written apart from the executor first: they were
    // promised to be in the database at once (and a later write of one
    // must not be overtaken by its older waiting one).
    if (!writeWaitingRecords(*store)) return false;
    boost::lock_guard<boost::mutex> lock(_mutex);
    _writesRefused = false;
    // The refused ones were changed before every change that waited behind
    // them: written first, in their order.
    for (auto it = _failedOrigins.rbegin(); it != _failedOrigins.rend(); ++it) {
      auto const place = _dirtyPlaces.find(it->get());
      if (place != _dirtyPlaces.end()) {
        _dirtyOrigins.splice(_dirtyOrigins.begin(), _dirtyOrigins, place->second);
      } else {
        _dirtyPlaces.emplace(it->get(), _dirtyOrigins.insert(_dirtyOrigins.begin(), *it));
      }
    }
    _failedOrigins.clear();
  }
  // What waited is in the database before anyone hears that it takes
  // writes again.
  while (saveOneChange()) {
  }
  if (writesRefused()) return false;
  // A refusal met apart from the executor and over before its task ran.
  tellRefusalIfUntold();
  LogStream() << "the store takes writes again";
  tellWritesRefused(false);
  return true;
}

void Document::tellRefusalIfUntold() {
  {
    boost::lock_guard<boost::mutex> writing(_writeMutex);
    if (!_refusalUntold) return;
    _refusalUntold = false;
  }
  tellWritesRefused(true);
}

bool Document::writesRefused() const {
  boost::lock_guard<boost::mutex> lock(_mutex);
  return _writesRefused;
}

void Document::setWritesRefusedListener(WritesRefusedListener const& listener) {
  boost::lock_guard<boost::mutex> lock(_mutex);
  _writesRefusedListener = listener;
}

void Document::tellWritesRefused(bool refused) {
  WritesRefusedListener listener;
  {
    boost::lock_guard<boost::mutex> lock(_mutex);
    listener = _writesRefusedListener;
  }
  if (listener) listener(refused);
}

}  // namespace Base

#include "core/store/persistent_store_leveldb.h"

#include <atomic>
#include <memory>

#include <leveldb/db.h>
#include <leveldb/env.h>
#include <leveldb/iterator.h>
#include <leveldb/options.h>
#include <leveldb/slice.h>
#include <leveldb/status.h>

#include "core/base/log_stream.h"
#include "core/store/record_reader.h"
#include "core/store/record_writer.h"

namespace Base {

namespace {

std::atomic<leveldb::Env*> testEnv(nullptr);

leveldb::Options storeOptions() {
  leveldb::Options options;
  options.create_if_missing = true;
  options.compression = leveldb::kNoCompression;
  if (leveldb::Env* env = testEnv.load()) options.env = env;
  return options;
}

bool startsWith(leveldb::Slice const& key, std::string const& prefix) {
  return key.starts_with(leveldb::Slice(prefix));
}

// The parent part of a key: the text of the value named like the entity's
// only to-one relationship.
void appendParentPart(std::string& key, EntityDescription const& entity,
                      AttributeValues const& values) {
  RelationshipDescription const* toOne = nullptr;
  for (EntityDescription::Relationships::const_iterator it =
           entity.relationships().begin();
       it != entity.relationships().end(); ++it) {
    if (it->kind() != RelationshipDescription::ToOne) continue;
    if (toOne) return;  // two or more: no parent part
    toOne = &*it;
  }
  if (!toOne) return;
  AttributeValues::const_iterator value = values.find(toOne->name());
  if (value != values.end()) key += value->second.toString();
}

}  // namespace

boost::shared_ptr<PersistentStoreLeveldb> PersistentStoreLeveldb::create(
    std::string const& path) {
  return SharedFromThis<PersistentStoreLeveldb>(path).get();
}

PersistentStoreLeveldb::PersistentStoreLeveldb(std::string const& path)
    : _path(path), _db(nullptr) {}

PersistentStoreLeveldb::~PersistentStoreLeveldb() { runCloseFunction(); }

void PersistentStoreLeveldb::setEnvForTesting(leveldb::Env* env) {
  testEnv.store(env);
}

bool PersistentStoreLeveldb::open() {
  if (_db) return true;
  leveldb::Options const options = storeOptions();
  leveldb::DB* db = nullptr;
  leveldb::Status status = leveldb::DB::Open(options, _path, &db);
  if (!status.ok()) {
    LogStream() << "error opening db: " << status.ToString();
    // LevelDB's repair takes no lock of its own: rewriting a database that
    // another opener holds would damage it, so hold its lock meanwhile.
    leveldb::Env* const env = options.env;
    leveldb::FileLock* lock = nullptr;
    status = env->LockFile(_path + "/LOCK", &lock);
    if (status.ok()) {
      status = leveldb::RepairDB(_path, options);
      env->UnlockFile(lock);
    }
    if (!status.ok()) {
      LogStream() << "error repairing db: " << status.ToString();
      return false;
    }
    db = nullptr;
    status = leveldb::DB::Open(options, _path, &db);
    if (!status.ok()) {
      LogStream() << "repair succeeded but still cannot open: "
                  << status.ToString();
      return false;
    }
    LogStream() << "successfully repaired, continuing";
  }
  _db = db;
  _closeFunction = [this] { return close(); };
  return true;
}

bool PersistentStoreLeveldb::close() {
  delete _db;
  _db = nullptr;
  _closeFunction.clear();
  return true;
}

std::vector<RelationshipDescription> PersistentStoreLeveldb::relationshipsOfKind(
    EntityDescription const& entity, int kind) {
  std::vector<RelationshipDescription> result;
  for (EntityDescription::Relationships::const_iterator it =
           entity.relationships().begin();
       it != entity.relationships().end(); ++it) {
    if (it->kind() == kind) result.push_back(*it);
  }
  return result;
}

std::string PersistentStoreLeveldb::keyFor(EntityDescription const& entity,
                                           AttributeValues const& values) const {
  std::string const& keyName = entity.keyAttributeName();
  AttributeValues::const_iterator identity = values.find(keyName);
  if (keyName.empty() || identity == values.end()) return std::string();
  std::string key = entity.name();
  key += '/';
  appendParentPart(key, entity, values);
  key += '/';
  key += identity->second.toString();
  return key;
}

PersistentStore::Origins PersistentStoreLeveldb::fetch(
    EntityDescription const& entity, DbPredicate const& predicate,
    boost::shared_ptr<IExecutor> const& executor,
    boost::shared_ptr<Document> const& document) {
  Origins origins;
  if (!_db) return origins;
  std::string prefix = entity.name() + "/";
  if (predicate.hasKey()) {
    std::vector<RelationshipDescription> const toOne =
        relationshipsOfKind(entity, RelationshipDescription::ToOne);
    if (toOne.size() == 1 && toOne.front().name() == predicate.key()) {
      prefix += predicate.value();
      prefix += '/';
    }
  }

  boost::shared_ptr<PersistentStoreLeveldb> self = shared_from_this();
  boost::weak_ptr<Document> const weakDocument = document;
  RecordReader reader;
  std::unique_ptr<leveldb::Iterator> it(
      _db->NewIterator(leveldb::ReadOptions()));
  for (it->Seek(prefix); it->Valid() && startsWith(it->key(), prefix);
       it->Next()) {
    leveldb::Slice const text = it->value();
    AttributeValues values(16);
    int dropped = 0;
    RecordReader::Result const result =
        reader.read(text.data(), text.data() + text.size(), &values, &dropped);
    if (result != RecordReader::Read) {
      LogStream() << "skipping stored record " << it->key().ToString()
                  << (result == RecordReader::NotJson
                          ? ": not valid JSON"
                          : ": not a JSON object");
      continue;
    }
    if (dropped > 0) {
      LogStream() << "stored record " << it->key().ToString() << ": left out "
                  << dropped << " members holding arrays or objects";
    }
    boost::shared_ptr<ManagedObjectOrigin> origin = ManagedObjectOrigin::create(
        entity, executor, weakDocument, std::move(values));
    // Remember where the record is, so that a changed key moves it instead
    // of leaving the old entry behind.
    origin->setStoredKey(it->key().ToString());
    origins.push_back(origin);
  }
  if (!it->status().ok())
    LogStream() << "error reading db: " << it->status().ToString();
  return origins;
}

bool PersistentStoreLeveldb::deleteEntry(leveldb::Slice const& key) {
  if (key.empty()) return true;
  leveldb::Status const status = _db->Delete(leveldb::WriteOptions(), key);
  if (status.ok()) return true;
  LogStream() << "error deleting record " << key.ToString() << ": "
              << status.ToString();
  return false;
}

bool PersistentStoreLeveldb::save(
    boost::shared_ptr<ManagedObjectOrigin> const& origin,
    std::string const& storedKey, std::string* key) {
  // On the executor: the origin's values may be read in place.
  AttributeValues const& values = origin->values();
  std::string const newKey = keyFor(origin->entity(), values);
  if (newKey.empty()) {
    LogStream() << "not storing a " << origin->entity().name()
                << " record without its key attribute";
    *key = storedKey;
    return true;
  }
  if (!_db) return false;
  bool ok = true;
  if (newKey != storedKey) ok = deleteEntry(storedKey);
  leveldb::Status const status =
      _db->Put(leveldb::WriteOptions(), newKey, RecordWriter::write(values));
  if (!status.ok()) {
    LogStream() << "error writing record " << newKey << ": "
                << status.ToString();
    return false;
  }
  if (!ok) return false;
  *key = newKey;
  return true;
}

bool PersistentStoreLeveldb::deleteUnlessKept(std::string const& key,
                                              KeepKey const& keep) {
  if (key.empty() || (keep && keep(key))) return true;
  return deleteEntry(key);
}

bool PersistentStoreLeveldb::remove(
    boost::shared_ptr<ManagedObjectOrigin> const& origin,
    std::string const& storedKey, KeepKey const& keep) {
  if (!_db) return false;
  EntityDescription const& entity = origin->entity();
  AttributeValues const& values = origin->values();
  bool ok = true;
  std::string const key = keyFor(entity, values);
  AttributeValues::const_iterator identity =
      values.find(entity.keyAttributeName());
  std::string const identityText =
      identity == values.end() ? std::string() : identity->second.toString();
  if (key.empty() || identityText.empty()) {
    // An empty identity would select the children of every parentless
    // record; only the entry the object was stored under goes.
    LogStream() << "removing a " << entity.name()
                << " record without its key value: children left in place";
  } else {
    std::vector<RelationshipDescription> const toMany =
        relationshipsOfKind(entity, RelationshipDescription::ToMany);
    for (std::size_t i = 0; i < toMany.size(); ++i) {
      std::string const prefix =
          toMany[i].destination() + "/" + identityText + "/";
      std::unique_ptr<leveldb::Iterator> it(
          _db->NewIterator(leveldb::ReadOptions()));
      for (it->Seek(prefix); it->Valid() && startsWith(it->key(), prefix);
           it->Next()) {
        if (!deleteUnlessKept(it->key().ToString(), keep)) ok = false;
      }
      if (!it->status().ok()) {
        LogStream() << "error reading db: " << it->status().ToString();
        ok = false;
      }
    }
    if (!deleteUnlessKept(key, keep)) ok = false;
  }
  if (storedKey != key && !deleteUnlessKept(storedKey, keep)) ok = false;
  return ok;
}

}  // namespace Base

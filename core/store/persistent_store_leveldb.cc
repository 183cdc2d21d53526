#include "core/store/persistent_store_leveldb.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <future>
#include <limits>
#include <memory>
#include <thread>

#include <boost/thread/locks.hpp>
#include <leveldb/db.h>
#include <leveldb/env.h>
#include <leveldb/iterator.h>
#include <leveldb/options.h>
#include <leveldb/slice.h>
#include <leveldb/status.h>
#include <leveldb/write_batch.h>

#include "core/base/log_stream.h"
#include "core/base/private_folder.h"
#include "core/base/executor_pool.h"
#include "core/store/pread_env.h"
#include "core/store/scan_slices.h"
#include "core/store/record_reader.h"
#include "core/store/record_writer.h"

namespace Base {

namespace {

std::atomic<leveldb::Env*> testEnv(nullptr);

// Left in the database folder when a read met damage: the next open
// repairs first. LevelDB ignores files whose names are not its own.
char const kRepairMarker[] = "REPAIR-PENDING";

leveldb::Options storeOptions(bool createIfMissing) {
  leveldb::Options options;
  options.create_if_missing = createIfMissing;
  // A damaged log or manifest fails the open (and so gets repaired) instead
  // of being skipped in silence.
  options.paranoid_checks = true;
  options.compression = leveldb::kNoCompression;
  leveldb::Env* const env = testEnv.load();
  options.env = env ? env : PreadEnv::instance();
  return options;
}

leveldb::ReadOptions readOptions() {
  leveldb::ReadOptions options;
  // Damage shows as an error instead of as missing or garbled records.
  options.verify_checksums = true;
  return options;
}

// A fetch reads every record of a range once, at load: its blocks would
// only push others out of the block cache and keep memory for nothing.
leveldb::ReadOptions scanOptions() {
  leveldb::ReadOptions options = readOptions();
  options.fill_cache = false;
  return options;
}

bool startsWith(leveldb::Slice const& key, std::string const& prefix) {
  return key.starts_with(leveldb::Slice(prefix));
}

bool endsWith(std::string const& name, char const* suffix) {
  std::size_t const length = std::strlen(suffix);
  return name.size() > length &&
         name.compare(name.size() - length, length, suffix) == 0;
}

// Whether the folder holds any of LevelDB's own database files; then it is
// an existing database, never to be created afresh over.
bool holdsDatabaseFiles(leveldb::Env* env, std::string const& path) {
  std::vector<std::string> names;
  if (!env->GetChildren(path, &names).ok()) return false;
  for (std::string const& name : names) {
    if (name == "CURRENT" || name.rfind("MANIFEST-", 0) == 0 ||
        endsWith(name, ".ldb") || endsWith(name, ".sst") ||
        endsWith(name, ".log"))
      return true;
  }
  return false;
}

// The table files whose size on disk differs from what the database's
// manifest records (a file cut short or grown), as "000005.ldb: 2048 of
// 4096 bytes". LevelDB itself only notices when a read reaches them.
std::vector<std::string> damagedTables(leveldb::DB* db, leveldb::Env* env,
                                       std::string const& path) {
  std::vector<std::string> damaged;
  std::string tables;
  if (!db->GetProperty("leveldb.sstables", &tables)) return damaged;
  for (TableFile const& file : tableFiles(tables)) {
    unsigned long long const number = file.number;
    std::uint64_t const expected = file.size;
    char name[32];
    std::snprintf(name, sizeof name, "%06llu.ldb", number);
    uint64_t actual = 0;
    if (!env->GetFileSize(path + "/" + name, &actual).ok()) {
      std::snprintf(name, sizeof name, "%06llu.sst", number);
      if (!env->GetFileSize(path + "/" + name, &actual).ok()) actual = 0;
    }
    if (actual != expected) {
      damaged.push_back(std::string(name) + ": " + std::to_string(actual) +
                        " of " + std::to_string(expected) + " bytes");
    }
  }
  return damaged;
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
    : _path(path), _db(nullptr), _repairScheduled(false) {}

PersistentStoreLeveldb::~PersistentStoreLeveldb() { runCloseFunction(); }

void PersistentStoreLeveldb::setEnvForTesting(leveldb::Env* env) {
  testEnv.store(env);
}

std::string PersistentStoreLeveldb::repairMarkerPath() const {
  return _path + "/" + kRepairMarker;
}

bool PersistentStoreLeveldb::open() { return openDatabase(true); }

bool PersistentStoreLeveldb::reopen() {
  closeDatabase();
  return openDatabase(false);
}

bool PersistentStoreLeveldb::takesWrites() { return probeWrites().ok(); }

leveldb::Status PersistentStoreLeveldb::probeWrites() const {
  leveldb::Env* const env = storeOptions(false).env;
  std::string const probe = _path + "/WRITE-PROBE";
  leveldb::WritableFile* file = nullptr;
  leveldb::Status status = env->NewWritableFile(probe, &file);
  if (status.ok()) {
    // About a record's worth, written through to the system.
    status = file->Append(std::string(4096, '\0'));
    if (status.ok()) status = file->Flush();
    leveldb::Status const closed = file->Close();
    if (status.ok()) status = closed;
    delete file;
  }
  env->RemoveFile(probe);
  return status;
}

OpenFailure PersistentStoreLeveldb::causeOf(leveldb::Status const& status) const {
  if (status.ok()) return OpenFailure::kNone;
  if (status.IsCorruption()) return OpenFailure::kUnreadable;
  std::string const text = status.ToString();
  auto const says = [&text](std::string const& part) { return text.find(part) != std::string::npos; };
  // LevelDB names the lock file after "lock " when another opener holds it
  // (another process, or this one: "already held by process").
  if (says("lock " + _path + "/LOCK")) return OpenFailure::kHeld;
  if (says(std::strerror(ENOSPC)) || says(std::strerror(EDQUOT))) return OpenFailure::kDiskFull;
  if (says(std::strerror(EACCES)) || says(std::strerror(EROFS)) || says(std::strerror(EPERM)))
    return OpenFailure::kNotWritable;
  return OpenFailure::kUnreadable;
}

OpenFailure PersistentStoreLeveldb::openFailure() const { return _openFailure; }

bool PersistentStoreLeveldb::failOpen(OpenFailure cause, std::string const& line) {
  // Tried again while the cause lasts: said once, not at every try.
  if (cause != _openFailure) LogStream() << line;
  _openFailure = cause;
  return false;
}

bool PersistentStoreLeveldb::openDatabase(bool mayRepair) {
  if (_db) return true;
  leveldb::Env* const env = storeOptions(false).env;
  // The library, the playlists and the account's name are the user's own.
  // Only the database's own folder is made, as LevelDB would; one that
  // cannot be made for want of space or permission fails here, any other
  // failure below, with LevelDB's text.
  std::string::size_type const slash = _path.find_last_of('/');
  if (slash == std::string::npos || env->FileExists(_path.substr(0, slash + 1))) {
    if (!makePrivateFolder(_path)) {
      leveldb::Status const made = leveldb::Status::IOError(_path, std::strerror(errno));
      OpenFailure const cause = causeOf(made);
      if (cause != OpenFailure::kUnreadable)
        return failOpen(cause, "error opening db: " + made.ToString());
    }
  }
  // Tried again after a full disk or a folder that refused writes: while
  // a small file still cannot be written, an open (which reads every log)
  // would only fail the same way.
  if ((_openFailure == OpenFailure::kDiskFull || _openFailure == OpenFailure::kNotWritable) &&
      env->FileExists(_path)) {
    leveldb::Status const probe = probeWrites();
    if (!probe.ok() && causeOf(probe) != OpenFailure::kUnreadable)
      return failOpen(causeOf(probe), "error opening db: " + probe.ToString());
  }
  bool const existing = holdsDatabaseFiles(env, _path);
  leveldb::Options const options = storeOptions(!existing);

  bool repaired = false;
  if (mayRepair && env->FileExists(repairMarkerPath())) {
    // A repair rewrites every file: not in a folder that refuses writes.
    leveldb::Status const probe = probeWrites();
    if (!probe.ok() && causeOf(probe) != OpenFailure::kUnreadable)
      return failOpen(causeOf(probe), "error opening db: " + probe.ToString());
    LogStream() << "error opening db: damage was met while reading, repairing";
    leveldb::Status const fixed = repair(options);
    if (!fixed.ok()) return failOpen(causeOf(fixed), "error repairing db: " + fixed.ToString());
    repaired = true;
  }
  leveldb::DB* db = nullptr;
  leveldb::Status status = leveldb::DB::Open(options, _path, &db);
  if (status.ok()) {
    std::vector<std::string> const damaged = damagedTables(db, env, _path);
    if (!damaged.empty()) {
      delete db;
      db = nullptr;
      std::string list;
      for (std::string const& table : damaged)
        list += (list.empty() ? "" : ", ") + table;
      status = leveldb::Status::Corruption("damaged tables", list);
    }
  }
  if (!status.ok()) {
    OpenFailure cause = causeOf(status);
    // An error LevelDB gives no cause for: the folder may say it.
    if (cause == OpenFailure::kUnreadable && !status.IsCorruption() && env->FileExists(_path)) {
      OpenFailure const folder = causeOf(probeWrites());
      if (folder != OpenFailure::kNone) cause = folder;
    }
    std::string const line = "error opening db: " + status.ToString();
    // Only a database that cannot be read is repaired: one held by another
    // opener would be damaged under its feet, and short of space or of
    // permission a repair would fail to turn the logs into tables and set
    // them aside all the same, losing the edits in them.
    if (!mayRepair || cause != OpenFailure::kUnreadable) return failOpen(cause, line);
    LogStream() << line;
    leveldb::Status const fixed = repair(options);
    if (!fixed.ok()) return failOpen(causeOf(fixed), "error repairing db: " + fixed.ToString());
    db = nullptr;
    status = leveldb::DB::Open(options, _path, &db);
    if (!status.ok())
      return failOpen(causeOf(status), "repair succeeded but still cannot open: " + status.ToString());
    repaired = true;
  }
  if (repaired) LogStream() << "successfully repaired, continuing";
  _openFailure = OpenFailure::kNone;
  boost::lock_guard<boost::mutex> lock(_dbMutex);
  _db = db;
  _closeFunction = [this] { return closeDatabase(); };
  return true;
}

leveldb::Status PersistentStoreLeveldb::repair(leveldb::Options const& options) {
  leveldb::Env* const env = options.env;
  // LevelDB's repair takes no lock of its own: rewriting a database that
  // another opener holds would damage it, so hold its lock meanwhile.
  leveldb::FileLock* lock = nullptr;
  leveldb::Status status = env->LockFile(_path + "/LOCK", &lock);
  if (status.ok()) {
    status = leveldb::RepairDB(_path, options);
    if (status.ok()) env->RemoveFile(repairMarkerPath());
    env->UnlockFile(lock);
  }
  return status;
}

void PersistentStoreLeveldb::noteStatus(leveldb::Status const& status) {
  // The open database cannot be repaired under its own feet; the next open
  // repairs it before reading.
  if (!status.IsCorruption() || _repairScheduled.exchange(true)) return;
  leveldb::WritableFile* marker = nullptr;
  leveldb::Env* const env = storeOptions(false).env;
  if (env->NewWritableFile(repairMarkerPath(), &marker).ok()) {
    marker->Append(status.ToString() + "\n");
    marker->Close();
    delete marker;
  }
  LogStream() << "damaged db " << _path << ": " << status.ToString()
              << "; repairing at the next open";
}

bool PersistentStoreLeveldb::closeDatabase() {
  boost::lock_guard<boost::mutex> lock(_dbMutex);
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
  fetchInParts(entity, predicate, executor, document,
               std::numeric_limits<std::size_t>::max(), [&origins](Origins& part) {
                 if (origins.empty()) {
                   origins.swap(part);
                 } else {
                   origins.insert(origins.end(), part.begin(), part.end());
                 }
               });
  return origins;
}

void PersistentStoreLeveldb::fetchInParts(EntityDescription const& entity,
                                          DbPredicate const& predicate,
                                          boost::shared_ptr<IExecutor> const& executor,
                                          boost::shared_ptr<Document> const& document,
                                          std::size_t partSize, OriginParts const& parts) {
  if (!_db) return;
  partSize = std::max<std::size_t>(partSize, 1);
  std::string prefix = entity.name() + "/";
  if (predicate.hasKey()) {
    std::vector<RelationshipDescription> const toOne =
        relationshipsOfKind(entity, RelationshipDescription::ToOne);
    if (toOne.size() == 1 && toOne.front().name() == predicate.key()) {
      prefix += predicate.value();
      prefix += '/';
    }
  }

  // Every slice reads the same state of the database.
  leveldb::Snapshot const* const snapshot = _db->GetSnapshot();
  leveldb::ReadOptions options = scanOptions();
  options.snapshot = snapshot;
  std::string const limit = keyAfterPrefix(prefix);
  std::vector<std::string> const cuts = sliceCuts(prefix);

  boost::weak_ptr<Document> const weakDocument = document;

  // The slices after the first are read on the pool's workers meanwhile,
  // each into its own list, and handed over in key order once the first
  // slice's records are. The scan does not return before every reader has
  // ended: they read through this frame's entity and executor.
  struct LaterSlice {
    Origins origins;
    leveldb::Status status;
    std::promise<void> done;
  };
  std::vector<std::unique_ptr<LaterSlice>> later;
  std::vector<std::future<void>> ended;
  struct WaitForReaders {
    std::vector<std::future<void>>& ended;
    leveldb::DB* db;
    leveldb::Snapshot const* snapshot;
    ~WaitForReaders() {
      for (std::future<void>& reader : ended)
        if (reader.valid()) reader.wait();
      db->ReleaseSnapshot(snapshot);
    }
  } const waitForReaders{ended, _db, snapshot};
  later.reserve(cuts.size());
  ended.reserve(cuts.size());
  for (std::size_t i = 0; i < cuts.size(); ++i) {
    later.emplace_back(new LaterSlice);
    LaterSlice* const slice = later.back().get();
    ended.push_back(slice->done.get_future());
    std::string const start = cuts[i];
    std::string const end = i + 1 < cuts.size() ? cuts[i + 1] : limit;
    leveldb::DB* const db = _db;
    ExecutorPool::instance().addTask([=, &entity, &executor] {
      try {
        slice->status = readSlice(db, options, prefix, start, end, entity, executor, weakDocument,
                                  std::numeric_limits<std::size_t>::max(),
                                  [slice](Origins& part) { slice->origins.swap(part); });
        slice->done.set_value();
      } catch (...) {
        slice->done.set_exception(std::current_exception());
      }
    });
  }

  std::string const firstEnd = cuts.empty() ? limit : cuts.front();
  noteStatus(readSlice(_db, options, prefix, prefix, firstEnd, entity, executor, weakDocument,
                       partSize, parts));
  for (std::size_t i = 0; i < later.size(); ++i) {
    ended[i].get();
    Origins& origins = later[i]->origins;
    if (origins.size() <= partSize) {
      if (!origins.empty()) parts(origins);
    } else {
      for (std::size_t from = 0; from < origins.size(); from += partSize) {
        std::size_t const to = std::min(origins.size(), from + partSize);
        Origins part(std::make_move_iterator(origins.begin() + from),
                     std::make_move_iterator(origins.begin() + to));
        parts(part);
      }
    }
    noteStatus(later[i]->status);
  }
}

std::vector<std::string> PersistentStoreLeveldb::sliceCuts(std::string const& prefix) const {
  std::size_t const slices =
      std::min<std::size_t>(kMostScanSlices, std::max(1u, std::thread::hardware_concurrency()));
  std::string tables;
  if (!_db || slices < 2 || !_db->GetProperty("leveldb.sstables", &tables))
    return std::vector<std::string>();
  std::vector<std::string> boundaries;
  for (TableFile const& file : tableFiles(tables)) {
    if (!file.hasKeys) continue;
    boundaries.push_back(file.smallest);
    boundaries.push_back(file.largest);
  }
  leveldb::DB* const db = _db;
  return scanCuts(std::move(boundaries), prefix, keyAfterPrefix(prefix), slices,
                  kLeastSliceBytes, [db, &prefix](std::string const& key) {
                    leveldb::Range const range(prefix, key);
                    std::uint64_t size = 0;
                    db->GetApproximateSizes(&range, 1, &size);
                    return size;
                  });
}

leveldb::Status PersistentStoreLeveldb::readSlice(
    leveldb::DB* db, leveldb::ReadOptions const& options, std::string const& prefix,
    std::string const& start, std::string const& limit, EntityDescription const& entity,
    boost::shared_ptr<IExecutor> const& executor, boost::weak_ptr<Document> const& document,
    std::size_t partSize, OriginParts const& parts) {
  Origins origins;
  RecordReader reader;
  // Records of one entity hold about as many values each: room for as many
  // as the last one held, given back when it was too much.
  std::size_t room = 16;
  leveldb::Slice const end(limit);
  std::unique_ptr<leveldb::Iterator> it(db->NewIterator(options));
  for (it->Seek(start); it->Valid() && startsWith(it->key(), prefix) &&
                        (limit.empty() || it->key().compare(end) < 0);
       it->Next()) {
    leveldb::Slice const text = it->value();
    AttributeValues values;
    values.reserve(room);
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
    values.shrinkToFit();
    room = values.size();
    boost::shared_ptr<ManagedObjectOrigin> origin = ManagedObjectOrigin::create(
        entity, executor, document, std::move(values));
    // Remember where the record is, so that a changed key moves it instead
    // of leaving the old entry behind.
    origin->setStoredKey(it->key().ToString());
    origins.push_back(origin);
    if (origins.size() >= partSize) {
      parts(origins);
      origins.clear();
    }
  }
  leveldb::Status const status = it->status();
  if (!status.ok()) LogStream() << "error reading db: " << status.ToString();
  if (!origins.empty()) parts(origins);
  return status;
}

bool PersistentStoreLeveldb::write(leveldb::WriteBatch* batch,
                                   char const* failure,
                                   std::string const& key) {
  leveldb::Status const status = _db->Write(leveldb::WriteOptions(), batch);
  if (status.ok()) return true;
  LogStream() << failure << key << ": " << status.ToString();
  noteStatus(status);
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
  // One batch: a record whose key changed is never in both places, nor in
  // neither, whenever the process stops.
  leveldb::WriteBatch batch;
  if (!storedKey.empty() && newKey != storedKey) batch.Delete(storedKey);
  batch.Put(newKey, RecordWriter::write(values));
  if (!write(&batch, "error writing record ", newKey)) return false;
  *key = newKey;
  return true;
}

bool PersistentStoreLeveldb::remove(
    boost::shared_ptr<ManagedObjectOrigin> const& origin,
    std::string const& storedKey, KeepKey const& keep) {
  if (!_db) return false;
  EntityDescription const& entity = origin->entity();
  AttributeValues const& values = origin->values();
  std::string const key = keyFor(entity, values);
  AttributeValues::const_iterator identity =
      values.find(entity.keyAttributeName());
  std::string const identityText =
      identity == values.end() ? std::string() : identity->second.toString();
  // One batch: a playlist goes with all its entries or not at all.
  leveldb::WriteBatch batch;
  int deletions = 0;
  auto deleteUnlessKept = [&](std::string const& doomed) {
    if (doomed.empty() || (keep && keep(doomed))) return;
    batch.Delete(doomed);
    ++deletions;
  };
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
          _db->NewIterator(readOptions()));
      for (it->Seek(prefix); it->Valid() && startsWith(it->key(), prefix);
           it->Next()) {
        deleteUnlessKept(it->key().ToString());
      }
      if (!it->status().ok()) {
        // Children the scan could not see would be left behind: remove
        // nothing now, so the removal is retried whole.
        LogStream() << "error reading db: " << it->status().ToString();
        noteStatus(it->status());
        return false;
      }
    }
    deleteUnlessKept(key);
  }
  if (storedKey != key) deleteUnlessKept(storedKey);
  if (deletions == 0) return true;
  return write(&batch, "error deleting record ",
               key.empty() ? storedKey : key);
}

bool PersistentStoreLeveldb::putRecord(std::string const& key, AttributeValues const& values) {
  leveldb::WriteBatch batch;
  batch.Put(key, RecordWriter::write(values));
  boost::lock_guard<boost::mutex> lock(_dbMutex);
  return _db && write(&batch, "error writing record ", key);
}

bool PersistentStoreLeveldb::deleteRecord(std::string const& key) {
  leveldb::WriteBatch batch;
  batch.Delete(key);
  boost::lock_guard<boost::mutex> lock(_dbMutex);
  return _db && write(&batch, "error deleting record ", key);
}

}  // namespace Base

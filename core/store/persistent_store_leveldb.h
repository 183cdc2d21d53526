// The persistent store on a LevelDB database directory (made private to the
// user, 0700, when missing). Opening creates a database only in a folder
// that holds none of LevelDB's files, so a database that lost its CURRENT
// file is repaired, never started afresh over its tables. It repairs a
// database that does not open, whose table files do not have the sizes its
// manifest records, or in which an earlier read met damage (a read that
// meets damage leaves a "REPAIR-PENDING" file for the next open), logging
// "error opening db: ...", then "successfully repaired, continuing" or the
// repair's failure. A database held by another opener, short of disk space
// or in a folder that refuses writes is never repaired: the open fails with
// that cause (openFailure), logged once however often it is tried again.
// Reads verify checksums.
//
// A save (a put, with the delete of the old entry when the key changed) and
// a removal (the record with its children) are each one write batch, so
// whenever the process stops either all of it is in the database or none.
// Writes are not synced: a killed process loses nothing that was written,
// a crashed machine may lose the last writes. Failures are logged and
// reported to the caller.
//
// A fetch of a large range (a whole library) reads it in slices side by
// side, cut at the table files' boundaries: the first on the calling
// thread, the others on the executor pool's workers, all from one snapshot.
// The records are still handed over in key order, the first slice's as they
// are read, and the fetch returns only once every slice's reader has ended.
//
// Thread safety: as PersistentStore: the database handle is replaced only
// on the executor (reopen, close), under a lock that putRecord and
// deleteRecord hold while they write. Made only through create().

#ifndef TULK_CORE_STORE_PERSISTENT_STORE_LEVELDB_H_
#define TULK_CORE_STORE_PERSISTENT_STORE_LEVELDB_H_

#include <atomic>
#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>

#include "core/base/shared_from_this.h"
#include "core/store/persistent_store_private.h"
#include "core/store/relationship_description.h"

namespace leveldb {
class DB;
class Env;
struct Options;
struct ReadOptions;
class Status;
class WriteBatch;
}  // namespace leveldb

namespace Base {

class PersistentStoreLeveldb
    : public PersistentStorePrivate,
      public boost::enable_shared_from_this<PersistentStoreLeveldb> {
 public:
  static boost::shared_ptr<PersistentStoreLeveldb> create(
      std::string const& path);
  ~PersistentStoreLeveldb() override;

  bool open() override;
  OpenFailure openFailure() const override;
  Origins fetch(EntityDescription const& entity, DbPredicate const& predicate,
                boost::shared_ptr<IExecutor> const& executor,
                boost::shared_ptr<Document> const& document) override;
  void fetchInParts(EntityDescription const& entity, DbPredicate const& predicate,
                    boost::shared_ptr<IExecutor> const& executor,
                    boost::shared_ptr<Document> const& document, std::size_t partSize,
                    OriginParts const& parts) override;
  bool save(boost::shared_ptr<ManagedObjectOrigin> const& origin,
            std::string const& storedKey, std::string* key) override;
  bool remove(boost::shared_ptr<ManagedObjectOrigin> const& origin,
              std::string const& storedKey, KeepKey const& keep) override;
  bool putRecord(std::string const& key, AttributeValues const& values) override;
  bool deleteRecord(std::string const& key) override;
  std::string keyFor(EntityDescription const& entity,
                     AttributeValues const& values) const override;
  bool takesWrites() override;
  bool reopen() override;

  // Copies of the entity's relationships of that kind, in set order.
  static std::vector<RelationshipDescription> relationshipsOfKind(
      EntityDescription const& entity, int kind);

  // The keys at which a fetch of the records beginning with prefix is cut
  // into slices read side by side: one slice per processor, at most
  // kMostScanSlices, none smaller than kLeastSliceBytes. Empty when the
  // records are read whole (or the store is not open). Executor only.
  std::vector<std::string> sliceCuts(std::string const& prefix) const;

  static constexpr std::size_t kMostScanSlices = 4;
  static constexpr std::size_t kLeastSliceBytes = 1 << 20;

  // Tests only: the LevelDB environment for stores opened from now on
  // (nullptr for the default one), to simulate failing disks.
  static void setEnvForTesting(leveldb::Env* env);

 private:
  friend class SharedFromThis<PersistentStoreLeveldb>;

  explicit PersistentStoreLeveldb(std::string const& path);

  // Writes the batch; on failure logs failure, key and the status.
  bool write(leveldb::WriteBatch* batch, char const* failure,
             std::string const& key);
  // open; a database that does not open is repaired only when mayRepair.
  bool openDatabase(bool mayRepair);
  // Runs LevelDB's repair under the database's lock.
  leveldb::Status repair(leveldb::Options const& options);
  // Writes and removes a small file in the database's folder.
  leveldb::Status probeWrites() const;
  // The cause a failed status names (kUnreadable when it names none).
  OpenFailure causeOf(leveldb::Status const& status) const;
  // Records the cause of a failed open and logs the line unless the last
  // open failed for the same cause; false.
  bool failOpen(OpenFailure cause, std::string const& line);
  // A status that reports damage schedules a repair for the next open.
  void noteStatus(leveldb::Status const& status);
  std::string repairMarkerPath() const;
  bool closeDatabase();
  // Reads the records of [start, limit) that begin with prefix, in key
  // order, handing their origins to parts partSize at a time; the
  // iterator's final status. Logs records it skips and errors; notes none.
  // Any thread.
  static leveldb::Status readSlice(leveldb::DB* db, leveldb::ReadOptions const& options,
                                   std::string const& prefix, std::string const& start,
                                   std::string const& limit, EntityDescription const& entity,
                                   boost::shared_ptr<IExecutor> const& executor,
                                   boost::weak_ptr<Document> const& document,
                                   std::size_t partSize, OriginParts const& parts);

  std::string _path;
  // Replaced only on the executor, under _dbMutex; read there without it.
  leveldb::DB* _db;
  // Held by the writes made from other threads, and while _db is replaced.
  boost::mutex _dbMutex;
  std::atomic<bool> _repairScheduled;
  OpenFailure _openFailure = OpenFailure::kNone;
};

}  // namespace Base

#endif  // TULK_CORE_STORE_PERSISTENT_STORE_LEVELDB_H_

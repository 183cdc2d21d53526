// The persistent store on a LevelDB database directory. Opening creates the
// database when missing and repairs it when it cannot be opened, logging
// "error opening db: ...", then "successfully repaired, continuing" or the
// repair's failure. Writes are single puts and deletes without sync; their
// status is checked and failures are logged and reported to the caller.
//
// Thread safety: as PersistentStore. Made only through create().

#ifndef TULK_CORE_STORE_PERSISTENT_STORE_LEVELDB_H_
#define TULK_CORE_STORE_PERSISTENT_STORE_LEVELDB_H_

#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include "core/base/shared_from_this.h"
#include "core/store/persistent_store_private.h"
#include "core/store/relationship_description.h"

namespace leveldb {
class DB;
class Env;
class Slice;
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
  Origins fetch(EntityDescription const& entity, DbPredicate const& predicate,
                boost::shared_ptr<IExecutor> const& executor,
                boost::shared_ptr<Document> const& document) override;
  bool save(boost::shared_ptr<ManagedObjectOrigin> const& origin,
            std::string const& storedKey, std::string* key) override;
  bool remove(boost::shared_ptr<ManagedObjectOrigin> const& origin,
              std::string const& storedKey, KeepKey const& keep) override;
  std::string keyFor(EntityDescription const& entity,
                     AttributeValues const& values) const override;

  // Copies of the entity's relationships of that kind, in set order.
  static std::vector<RelationshipDescription> relationshipsOfKind(
      EntityDescription const& entity, int kind);

  // Tests only: the LevelDB environment for stores opened from now on
  // (nullptr for the default one), to simulate failing disks.
  static void setEnvForTesting(leveldb::Env* env);

 private:
  friend class SharedFromThis<PersistentStoreLeveldb>;

  explicit PersistentStoreLeveldb(std::string const& path);

  bool deleteEntry(leveldb::Slice const& key);
  bool deleteUnlessKept(std::string const& key, KeepKey const& keep);
  bool close();

  std::string _path;
  leveldb::DB* _db;
};

}  // namespace Base

#endif  // TULK_CORE_STORE_PERSISTENT_STORE_LEVELDB_H_

// The only code that touches the database. Each object is one entry: its
// key is
//   entity name "/" parent part "/" identity part
// where the parent part is the text of the value named like the entity's
// one to-one relationship (empty when there is none, or several, or the
// object has no such value) and the identity part is the text of the key
// attribute's value. Nothing is escaped. The entry's value is the record
// text of RecordWriter.
//
// Thread safety: fetch, save and remove are called only from the owning
// document's serial executor, one at a time; putRecord and deleteRecord
// may be called from any thread, alongside them; keyFor is pure and may be
// called from any thread; open and openFailure run on the thread opening
// the document, one at a time (a failed open may be tried again).

#ifndef TULK_CORE_STORE_PERSISTENT_STORE_H_
#define TULK_CORE_STORE_PERSISTENT_STORE_H_

#include <cstddef>
#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "core/base/executor.h"
#include "core/store/attribute_values.h"
#include "core/store/db_predicate.h"
#include "core/store/entity_description.h"
#include "core/store/managed_object_origin.h"
#include "core/store/open_failure.h"

namespace Base {

class Document;

class PersistentStore {
 public:
  typedef std::vector<boost::shared_ptr<ManagedObjectOrigin>> Origins;

  virtual ~PersistentStore() {}

  // True when the database is usable; repairs a damaged one first, never
  // one that failed for a cause that may pass (OpenFailure).
  virtual bool open() = 0;

  // Why the last open or reopen failed; kNone once one succeeded.
  virtual OpenFailure openFailure() const = 0;

  // Releases the database (and its lock) now rather than when the store
  // goes; afterwards fetch finds nothing and save and remove fail. Called
  // on the owning document's executor.
  virtual void close() = 0;

  // The records of the entity, or of one parent when the predicate names
  // the entity's to-one relationship, in key order, as new origins (version
  // 1, stored key = the key they were read under). Records that do not
  // read as a JSON object are skipped with a log line.
  virtual Origins fetch(EntityDescription const& entity,
                        DbPredicate const& predicate,
                        boost::shared_ptr<IExecutor> const& executor,
                        boost::shared_ptr<Document> const& document) = 0;

  // Takes the origins of a fetch part by part, in key order.
  typedef boost::function<void(Origins& part)> OriginParts;

  // As fetch, handing the origins to parts as they are read, partSize
  // records at a time (the last part may be smaller; no part is empty), so
  // that the caller may work on the first records while the later ones are
  // still being read.
  virtual void fetchInParts(EntityDescription const& entity,
                            DbPredicate const& predicate,
                            boost::shared_ptr<IExecutor> const& executor,
                            boost::shared_ptr<Document> const& document,
                            std::size_t partSize, OriginParts const& parts) = 0;

  // Writes the origin's record, first deleting the entry under storedKey
  // when the key changed. Returns false when the database failed (logged;
  // worth retrying); otherwise sets *key to the key the record is stored
  // under now. An object without its key attribute is not stored (logged;
  // *key is left as storedKey and the result is true: retrying cannot
  // help).
  virtual bool save(boost::shared_ptr<ManagedObjectOrigin> const& origin,
                    std::string const& storedKey, std::string* key) = 0;

  // Answers whether an entry must stay although a removal covers it.
  typedef boost::function<bool(std::string const& key)> KeepKey;

  // Deletes the object's record, the entry under storedKey and its
  // children's records one level deep, except the keys keep (when given)
  // answers true for. Returns false when the database failed (logged).
  virtual bool remove(boost::shared_ptr<ManagedObjectOrigin> const& origin,
                      std::string const& storedKey,
                      KeepKey const& keep = KeepKey()) = 0;

  // Writes values as the record under key, or deletes the entry under key
  // (none of its children), from any thread, as one write alongside the
  // executor's reads and writes; close and reopen wait for one under way.
  // Returns false when the database failed (logged) or is closed.
  virtual bool putRecord(std::string const& key, AttributeValues const& values) = 0;
  virtual bool deleteRecord(std::string const& key) = 0;

  // After a refused write: whether the database's folder takes a small
  // file now (the disk has room again, the folder is writable). The file
  // is removed again.
  virtual bool takesWrites() = 0;

  // After a refused write: closes the database and opens it again, so that
  // the next write goes to a new log rather than behind the refused one (a
  // log torn in its middle reads as damaged, and the writes behind the
  // tear are lost with it). False when it does not open again; then
  // nothing is read or written until a later reopen succeeds. Never
  // repairs: a database that cannot be written would lose its logs to a
  // repair.
  virtual bool reopen() = 0;

  // The record key of an object of the entity with these values; empty when
  // the values lack the entity's key attribute (or the entity has none).
  virtual std::string keyFor(EntityDescription const& entity,
                             AttributeValues const& values) const = 0;

  // A new, unopened store on a database directory; touches no disk.
  static boost::shared_ptr<PersistentStore> create(std::string const& path);

  // keyFor of the origin's entity and a snapshot of its values.
  std::string keyForObject(
      boost::shared_ptr<ManagedObjectOrigin> const& origin) const;
};

}  // namespace Base

#endif  // TULK_CORE_STORE_PERSISTENT_STORE_H_

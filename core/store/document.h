// The object store as its users see it: one database, its schema, one
// serial executor on which every read and write of stored values happens,
// the objects changed since their last save, and one live object per record
// for each live owner.
//
// Nothing is written at the moment of a change: a maintenance thread posts a
// sweep every second, and the sweep's save chain writes each changed object
// and deletes each removed one, one per executor task, in the order of their
// latest changes; writeNow writes one object's changes at once instead. A
// removal never deletes a record that a live object other than the removed
// one holds (a newer object under the same key, a child still in use).
// putRecordNow and removeRecordNow write records that no object holds on
// the caller's thread, apart from the executor: they wait for no read or
// write queued there, only for a database write under way.
//
// A write the database refuses (no space left, a folder not writable, an
// I/O error) is logged, and from then on nothing is written, so that no
// write lands behind the refused one in the database's log (every write,
// the executor's and those apart from it, is made under one lock): the
// changes wait in memory. Each sweep then asks whether the database's folder takes
// writes again; once it does, the database is opened anew (a new log) and
// the waiting changes are written in order. The log has one line when the
// writes start failing and one when they work again.
//
// An open that fails for a cause that may pass (another process holds the
// database, the disk is full, its folder refuses writes) is tried again by
// each sweep until it succeeds or the document is closed; the open
// listener hears the outcome.
//
// Changes still waiting when the document goes are dropped:
// whoever ends the process first writes them with flush (or
// flushAllDocuments), which the program's quit path does.
//
// Thread safety: every public operation may be called from any thread.
// fetch blocks until its body has run on the executor (inline when called
// there). markDirty and saveChanges run on the executor only. Lock order:
// the write lock before the document's mutex, the document's mutex before
// an object's lock, never the reverse.

#ifndef TULK_CORE_STORE_DOCUMENT_H_
#define TULK_CORE_STORE_DOCUMENT_H_

#include <cstddef>
#include <list>
#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/unordered_map.hpp>
#include <boost/weak_ptr.hpp>

#include "core/base/serial_executor.h"
#include "core/base/shared_from_this.h"
#include "core/store/attribute_values.h"
#include "core/store/db_predicate.h"
#include "core/store/entity_description.h"
#include "core/store/managed_object.h"
#include "core/store/managed_object_model.h"
#include "core/store/managed_object_origin.h"
#include "core/store/persistent_store.h"

namespace Base {

class Document : public boost::enable_shared_from_this<Document> {
 public:
  typedef std::vector<boost::shared_ptr<ManagedObject>> Objects;

  // A new, unopened document over a copy of the model; starts its save
  // sweep, which ends within about a second after the document goes.
  static boost::shared_ptr<Document> create(ManagedObjectModel const& model);
  ~Document();

  Document(Document const&) = delete;
  Document& operator=(Document const&) = delete;

  // Opens (creating or repairing) the database directory. Does nothing
  // when a store is attached already or the document has been closed;
  // after a failure it may be retried, and the sweep retries it itself
  // while the cause may pass (see above).
  void open(std::string const& path);
  bool isOpen() const;
  // Why the last try to open failed: kNone when open or never tried.
  OpenFailure openFailure() const;

  typedef boost::function<void(OpenFailure failure)> OpenListener;
  // Hears when a sweep's retry opened the database (kNone) or found it
  // failing for another cause than before: on the executor, without the
  // document's locks, so it must not wait for the executor. One listener
  // at a time; an empty function lets go.
  void setOpenListener(OpenListener const& listener);

  // Writes the changes still waiting for the save chain, then releases the
  // database, so that another document may open it at once even while
  // objects of this one, or this document itself, are still held. Closed
  // for good: later opens do nothing, fetch and insert give nothing and
  // changes are dropped. Blocks until the executor has run the close
  // (waits for an open under way first).
  void close();

  // Writes every change still waiting for the save chain (and retries the
  // refused ones) and returns once they are in the database; the document
  // stays open. Blocks until the executor has run it; changes queued on
  // the executor before the call are written too.
  void flush();

  // Writes the origin's changes made so far (its record, or its removal
  // once removeFromStore was called) now, ahead of the sweep, and returns
  // once the database holds them: true, or false when the database refuses
  // writes or the document is not open (the change then waits as any
  // other). Blocks until the executor has run it. Called from one of the
  // executor's own tasks it runs inline, and a change whose task has not
  // run yet is left to the sweep.
  bool writeNow(boost::shared_ptr<ManagedObjectOrigin> const& origin);

  // Writes a record of the entity holding exactly these values, or deletes
  // the record under these values' key (its children stay), now, on the
  // caller's thread: waits for nothing queued on the executor nor for a
  // fetch under way there (a whole library), only for a database write
  // under way. For records no object of this document holds, whose writer
  // orders its own calls (an object's save of the same key is not ordered
  // with them). Returns once the database holds the change: true. False
  // when the database refuses writes (the change waits in memory, a later
  // change of the same record replacing it, and the waiting ones are
  // written in the order of their changes, ahead of the objects' refused
  // changes, once writes are taken again) or the document is not open
  // (dropped).
  bool putRecordNow(EntityDescription const& entity, AttributeValues const& values);
  bool removeRecordNow(EntityDescription const& entity, AttributeValues const& values);

  // Whether the database refuses writes now (see above).
  bool writesRefused() const;

  typedef boost::function<void(bool refused)> WritesRefusedListener;
  // Hears when the database starts refusing writes and when it takes them
  // again: on the executor, without the document's mutex, so it must not
  // wait for the executor nor for a lock held by anyone who does. One
  // listener at a time; an empty function lets go.
  void setWritesRefusedListener(WritesRefusedListener const& listener);

  // flush on every document of the process that is still alive.
  static void flushAllDocuments();

  // The stored objects of the entity, or of one parent when the predicate
  // names the entity's to-one relationship, in record-key order. For a live
  // owner, a record whose object is alive gives that object, refreshed with
  // the stored values unless it has changes of its own not yet written;
  // other objects are registered as its live objects.
  // Empty when not open.
  Objects fetch(EntityDescription const& entity, DbPredicate const& predicate,
                boost::weak_ptr<void const> const& owner);

  // Takes a fetch's objects part by part, on the executor.
  typedef boost::function<void(Objects const& part)> ObjectParts;

  // As fetch, and hands the objects to parts as they are made, about
  // partSize at a time, before it returns: the caller may start on the
  // first records while the later ones are still being read. The parts
  // together are the objects returned. parts runs on the executor, without
  // the document's mutex: it may read the objects' values but must not
  // wait for the executor.
  Objects fetch(EntityDescription const& entity, DbPredicate const& predicate,
                boost::weak_ptr<void const> const& owner, std::size_t partSize,
                ObjectParts const& parts);

  // For a live owner, the object alive under the values' record key (its
  // values unchanged), or else a new object holding the values, registered
  // under that key. A new object is written once it has been changed.
  // None when not open. Throws boost::bad_weak_ptr when the document is not
  // owned by a shared pointer.
  boost::shared_ptr<ManagedObject> insert(
      EntityDescription const& entity, AttributeValues const& values,
      boost::weak_ptr<void const> const& owner);

  // Gives a live owner's object a new value of its entity's key attribute:
  // the record moves to the new key when saved, and the object is the one
  // alive under the new key (a fetch of it gives this object, not a second
  // one). False, changing nothing, when the document is not open or
  // another live object holds the new key.
  bool changeKey(boost::shared_ptr<ManagedObject> const& object, AttributeValue const& value);

  // Executor only: queue the origin for the save chain.
  void markDirty(boost::shared_ptr<ManagedObjectOrigin> const& origin);
  // Executor only: save one waiting origin and post itself again until none
  // waits.
  void saveChanges();

  ManagedObjectModel const& model() const { return _model; }

  // Tasks waiting on the executor, not yet started. For tests and
  // diagnostics only.
  std::size_t queuedTaskCount() const { return _executor->queuedTaskCount(); }

 private:
  friend class SharedFromThis<Document>;

  explicit Document(ManagedObjectModel const& model);

  static void runMaintenance(boost::weak_ptr<Document> const& document);
  void sweep();
  // Under _openMutex: opens the store and attaches it when it opened;
  // whether the failure changed (opened counts as a change).
  bool openStore(boost::shared_ptr<PersistentStore> store);
  // Executor only: the sweep's retry of an open that failed for a cause
  // that may pass.
  void retryOpen();
  // Executor only: queues the refused origins again and saves every
  // waiting one.
  void saveEverything();
  // Executor only: saves the first waiting origin; false when none waits
  // (or the store is closed, or refuses writes).
  bool saveOneChange();
  // Executor only: writes the origin; on a refusal keeps it for a retry and
  // stops further writes.
  bool saveOrigin(boost::shared_ptr<ManagedObjectOrigin> const& origin,
                  PersistentStore& store);
  // putRecordNow (values) and removeRecordNow (none).
  bool writeRecordNow(EntityDescription const& entity, AttributeValues const& values,
                      bool remove);
  // Under _writeMutex: writes the records written apart from the executor
  // that wait since a refusal, in order; false, keeping the rest, at a
  // refusal.
  bool writeWaitingRecords(PersistentStore& store);
  // Executor only: true when writes are not refused, or are taken again
  // now on the database opened anew.
  bool takeWritesAgain();
  void tellWritesRefused(bool refused);
  // Executor only: tells a refusal not told yet (one met by a write apart
  // from the executor).
  void tellRefusalIfUntold();
  boost::shared_ptr<PersistentStore> store() const;
  // Executor only, under _mutex: the object of a fetched origin (for a
  // live owner the one alive under its key, refreshed, else a new one).
  boost::shared_ptr<ManagedObject> objectFor(
      PersistentStore const& store, EntityDescription const& entity,
      boost::shared_ptr<ManagedObjectOrigin> const& origin,
      boost::weak_ptr<void const> const& owner, bool ownerLive);
  // Executor only, under _mutex: whether the object has changes its record
  // does not hold yet (waiting to be written, refused by the database, or
  // not yet handed to its origin).
  bool hasUnwrittenChanges(ManagedObject const& object) const;
  // Whether a live object other than the origin's own holds the key now.
  bool keyHeldByOtherObject(std::string const& key,
                            ManagedObjectOrigin const* origin) const;

  ManagedObjectModel _model;
  // Held by every database write and by the taking of writes again, so
  // that none lands behind a refused one. Before _mutex. _store and
  // _writesRefused change under both, and are read under either.
  boost::mutex _writeMutex;
  boost::shared_ptr<PersistentStore> _store;
  boost::shared_ptr<SerialExecutor> _executor;
  boost::mutex _openMutex;  // one open at a time
  bool _closed = false;     // under _openMutex
  // The store whose open failed for a cause that may pass, tried again by
  // the sweep; under _openMutex.
  boost::shared_ptr<PersistentStore> _unopened;
  std::string _unopenedPath;
  mutable boost::mutex _mutex;
  // Origins waiting for the save chain, in the order of their latest
  // change, so that removals and saves that touch the same records reach
  // the database in the order they were made.
  std::list<boost::shared_ptr<ManagedObjectOrigin>> _dirtyOrigins;
  boost::unordered_map<
      ManagedObjectOrigin const*,
      std::list<boost::shared_ptr<ManagedObjectOrigin>>::iterator>
      _dirtyPlaces;
  // Origins whose write the database refused; retried once it takes
  // writes again.
  std::vector<boost::shared_ptr<ManagedObjectOrigin>> _failedOrigins;
  bool _writesRefused = false;
  // Under _writeMutex: records written apart from the executor while
  // writes are refused, in the order of their latest change (key, and the
  // values; none for a removal), and whether a refusal is not told yet.
  struct WaitingRecord {
    std::string key;
    boost::optional<AttributeValues> values;
  };
  std::list<WaitingRecord> _waitingRecords;
  bool _refusalUntold = false;
  WritesRefusedListener _writesRefusedListener;
  OpenFailure _openFailure = OpenFailure::kNone;
  OpenListener _openListener;
  boost::unordered_map<std::string, boost::weak_ptr<ManagedObject>>
      _objectsByKey;
};

}  // namespace Base

#endif  // TULK_CORE_STORE_DOCUMENT_H_

// A stored object's state inside the store: its values as the database will
// see them, its entity, the key its record was last written under, and the
// flags the document's save chain reads.
//
// The values are held as one shared map that the origin's handle may share
// (a fetch or an insert hands the handle the very map the origin holds):
// whoever writes while another holder still shares the map writes into a
// copy of its own, so a shared map never changes.
//
// Thread safety: every task of an origin runs on the document's serial
// executor, and values(), sharedValues(), storedKey(), setStoredKey(),
// isDeleted() may be called only there (or, for sharedValues, by the
// creator before the origin is handed to anyone). setValueForKey and
// removeFromStore queue tasks and may be called from any thread;
// attributesSync waits for the executor (inline when called on it);
// version() may be read from any thread.

#ifndef TULK_CORE_STORE_MANAGED_OBJECT_ORIGIN_H_
#define TULK_CORE_STORE_MANAGED_OBJECT_ORIGIN_H_

#include <atomic>
#include <string>
#include <utility>

#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "core/base/executor.h"
#include "core/base/shared_from_this.h"
#include "core/store/attribute_values.h"
#include "core/store/entity_description.h"

namespace Base {

class Document;

class ManagedObjectOrigin
    : public boost::enable_shared_from_this<ManagedObjectOrigin> {
 public:
  // Version 1, not deleted, empty stored key.
  static boost::shared_ptr<ManagedObjectOrigin> create(
      EntityDescription const& entity,
      boost::shared_ptr<IExecutor> const& executor,
      boost::weak_ptr<Document> const& document, AttributeValues values);

  // Queues: bump the version, store the value, mark the origin dirty in its
  // document (when the document still exists).
  void setValueForKey(std::string const& name, AttributeValue const& value);

  // A copy of the values taken on the executor.
  AttributeValues attributesSync() const;

  // Queues: flag the origin deleted and mark it dirty, so that the next save
  // chain deletes its record and its children's. Nothing when the document
  // is gone.
  void removeFromStore();

  int version() const { return _version.load(); }
  EntityDescription const& entity() const { return _entity; }
  // The document's executor, on which every task of the origin runs.
  boost::shared_ptr<IExecutor> const& executor() const { return _executor; }

  // Executor only.
  AttributeValues const& values() const { return *_values; }
  // The values as a map shared with the caller, who must not change it.
  boost::shared_ptr<AttributeValues> const& sharedValues() const {
    return _values;
  }
  std::string const& storedKey() const { return _storedKey; }
  void setStoredKey(std::string key) { _storedKey = std::move(key); }
  bool isDeleted() const { return _deleted; }

 private:
  friend class SharedFromThis<ManagedObjectOrigin>;

  ManagedObjectOrigin(EntityDescription const& entity,
                      boost::shared_ptr<IExecutor> const& executor,
                      boost::weak_ptr<Document> const& document,
                      AttributeValues values);

  void writeValue(std::string const& name, AttributeValue const& value);
  void markRemoved();

  boost::shared_ptr<AttributeValues> _values;  // never null
  EntityDescription _entity;
  boost::shared_ptr<IExecutor> _executor;
  std::string _storedKey;
  boost::weak_ptr<Document> _document;
  std::atomic<int> _version;
  bool _deleted;
};

}  // namespace Base

#endif  // TULK_CORE_STORE_MANAGED_OBJECT_ORIGIN_H_

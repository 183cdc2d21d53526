#include "core/store/managed_object_origin.h"

#include <utility>

#include "core/base/containers.h"
#include "core/base/shared_from_this.h"
#include "core/store/document.h"

namespace Base {

boost::shared_ptr<ManagedObjectOrigin> ManagedObjectOrigin::create(
    EntityDescription const& entity,
    boost::shared_ptr<IExecutor> const& executor,
    boost::weak_ptr<Document> const& document, AttributeValues values) {
  return SharedFromThis<ManagedObjectOrigin>(entity, executor, document,
                                             std::move(values))
      .get();
}

ManagedObjectOrigin::ManagedObjectOrigin(
    EntityDescription const& entity,
    boost::shared_ptr<IExecutor> const& executor,
    boost::weak_ptr<Document> const& document, AttributeValues values)
    : _values(boost::make_shared<AttributeValues>(std::move(values))),
      _entity(entity),
      _executor(executor),
      _document(document),
      _version(1),
      _deleted(false) {}

void ManagedObjectOrigin::setValueForKey(std::string const& name,
                                         AttributeValue const& value) {
  boost::shared_ptr<ManagedObjectOrigin> self = shared_from_this();
  _executor->addTask([self, name, value] { self->writeValue(name, value); });
}

void ManagedObjectOrigin::writeValue(std::string const& name,
                                     AttributeValue const& value) {
  _version.fetch_add(1);
  // A map that a handle still shares stays as it is: write into a copy.
  // (The count is read with acquire, and only holders can copy the pointer,
  // so a count of 1 means no other thread reads the map any more.)
  if (_values.use_count() != 1)
    _values = boost::make_shared<AttributeValues>(*_values);
  mapSetValue(*_values, name, value);
  if (boost::shared_ptr<Document> document = _document.lock())
    document->markDirty(shared_from_this());
}

AttributeValues ManagedObjectOrigin::attributesSync() const {
  AttributeValues copy;
  _executor->addTaskAndWait([this, &copy] { copy = *_values; });
  return copy;
}

void ManagedObjectOrigin::removeFromStore() {
  boost::shared_ptr<ManagedObjectOrigin> self = shared_from_this();
  _executor->addTask([self] { self->markRemoved(); });
}

void ManagedObjectOrigin::markRemoved() {
  if (boost::shared_ptr<Document> document = _document.lock()) {
    _deleted = true;
    document->markDirty(shared_from_this());
  }
}

}  // namespace Base

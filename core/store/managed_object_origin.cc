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
    : _values(std::move(values)),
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
  mapSetValue(_values, name, value);
  if (boost::shared_ptr<Document> document = _document.lock())
    document->markDirty(shared_from_this());
}

AttributeValues ManagedObjectOrigin::attributesSync() const {
  AttributeValues copy;
  _executor->addTaskAndWait([this, &copy] { copy = _values; });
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

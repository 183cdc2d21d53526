/*
 * Copies the caller's entities twice, as a set and as a map by name.
 */
#include "core/store/managed_object_model.h"

#include "core/base/containers.h"

namespace Base {

ManagedObjectModel::ManagedObjectModel(Entities const& entities)
    : _entities(entities), _entitiesByName(toUnorderedMap(entities)) {}

}  // namespace Base

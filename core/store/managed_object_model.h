// The schema of a document: the set of its entity descriptions.
//
// Thread safety: immutable after construction.

#ifndef TULK_CORE_STORE_MANAGED_OBJECT_MODEL_H_
#define TULK_CORE_STORE_MANAGED_OBJECT_MODEL_H_

#include <set>
#include <string>

#include <boost/unordered_map.hpp>

#include "core/store/entity_description.h"

namespace Base {

class ManagedObjectModel {
 public:
  typedef std::set<EntityDescription> Entities;

  explicit ManagedObjectModel(Entities const& entities);

  Entities const& entities() const { return _entities; }

 private:
  Entities _entities;
  boost::unordered_map<std::string, EntityDescription> _entitiesByName;
};

}  // namespace Base

#endif  // TULK_CORE_STORE_MANAGED_OBJECT_MODEL_H_

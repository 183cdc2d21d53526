/*
 * Picks LevelDB as the backend and builds keys through the virtual keyFor.
 */
#include "core/store/persistent_store.h"

#include "core/store/persistent_store_leveldb.h"

namespace Base {

boost::shared_ptr<PersistentStore> PersistentStore::create(
    std::string const& path) {
  return PersistentStoreLeveldb::create(path);
}

std::string PersistentStore::keyForObject(
    boost::shared_ptr<ManagedObjectOrigin> const& origin) const {
  // Waits for the origin's executor, so this works off it too, where reading values() directly is
  // not allowed.
  return keyFor(origin->entity(), origin->attributesSync());
}

}  // namespace Base

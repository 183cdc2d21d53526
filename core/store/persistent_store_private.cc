#include "core/store/persistent_store_private.h"

namespace Base {

PersistentStorePrivate::~PersistentStorePrivate() {
  if (_closeFunction) _closeFunction();
}

}  // namespace Base

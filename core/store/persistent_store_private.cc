#include "core/store/persistent_store_private.h"

namespace Base {

PersistentStorePrivate::~PersistentStorePrivate() { runCloseFunction(); }

void PersistentStorePrivate::runCloseFunction() {
  // Moved out first: the function empties _closeFunction while it runs.
  boost::function<bool()> close;
  close.swap(_closeFunction);
  if (close) close();
}

}  // namespace Base

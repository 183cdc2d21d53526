// The part every store shares: a close function, installed once the
// database opened, that the destructor calls to release it.
//
// Thread safety: as PersistentStore.

#ifndef TULK_CORE_STORE_PERSISTENT_STORE_PRIVATE_H_
#define TULK_CORE_STORE_PERSISTENT_STORE_PRIVATE_H_

#include <boost/function.hpp>

#include "core/store/persistent_store.h"

namespace Base {

class PersistentStorePrivate : public PersistentStore {
 public:
  ~PersistentStorePrivate() override;

  void close() override { runCloseFunction(); }

 protected:
  // Releases the database once; derived stores call it from their own
  // destructor, while the state the function uses still exists.
  void runCloseFunction();

  // Empty until an open succeeds; must not fail.
  boost::function<bool()> _closeFunction;
};

}  // namespace Base

#endif  // TULK_CORE_STORE_PERSISTENT_STORE_PRIVATE_H_

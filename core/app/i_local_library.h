// The provider of a local-music library that an application object may
// offer; the local-music service takes its sessions from it.
//
// Thread safety: createSession is called on the thread that switches the
// service on (the main thread).
#ifndef TULK_CORE_APP_I_LOCAL_LIBRARY_H_
#define TULK_CORE_APP_I_LOCAL_LIBRARY_H_

#include <boost/shared_ptr.hpp>

namespace Tulk {

class ISession;

class ILocalLibrary {
 public:
  virtual ~ILocalLibrary() {}
  // A new session over the local library; empty when there is none.
  virtual boost::shared_ptr<ISession> createSession() = 0;
};

}  // namespace Tulk

#endif  // TULK_CORE_APP_I_LOCAL_LIBRARY_H_

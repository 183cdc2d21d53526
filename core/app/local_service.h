// The local-music service: a trivial service over the local library that the
// application object offers. Exists only when there is such a library.
#ifndef TULK_CORE_APP_LOCAL_SERVICE_H_
#define TULK_CORE_APP_LOCAL_SERVICE_H_

#include <boost/shared_ptr.hpp>

#include "core/app/trivial_service.h"
#include "core/contracts/settings_keys.h"

namespace Tulk {

class ILocalLibrary;

class LocalService : public TrivialService {
 public:
  // A new service when the application object's localLibrary gives a
  // provider, else empty.
  static boost::shared_ptr<LocalService> create(
      boost::shared_ptr<SessionManager> const& sessionManager);

  std::string name() const override { return "Local Music"; }
  std::string identifier() const override { return kLocalMusicServiceIdentifier; }
  boost::shared_ptr<ISession> createSession() override;

 private:
  LocalService(boost::shared_ptr<SessionManager> const& sessionManager,
               boost::shared_ptr<ILocalLibrary> const& library);

  boost::shared_ptr<ILocalLibrary> _library;
};

}  // namespace Tulk

#endif  // TULK_CORE_APP_LOCAL_SERVICE_H_

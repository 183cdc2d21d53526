// The list of services, made once with the session manager they feed: the
// local-music service first when the application object offers a local
// library, then the Google Play Music service. The list does not change
// afterwards.
//
// The Google Play Music service lives in a layer built on this one, so it
// is made by a factory that the program installs before start-up; without
// one the list holds no such service.
//
// Thread safety: the list is read-only after construction; services() and
// googlePlayService() from any thread. restore runs on the calling thread.
#ifndef TULK_CORE_APP_SERVICE_MANAGER_H_
#define TULK_CORE_APP_SERVICE_MANAGER_H_

#include <chrono>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "core/contracts/i_service.h"

namespace Tulk {

class SessionManager;

class ServiceManager {
 public:
  typedef boost::function<boost::shared_ptr<IService>(
      boost::shared_ptr<SessionManager> const&)>
      ServiceFactory;

  // Replaces the factory of the Google Play Music service; an empty one
  // makes none.
  static void setGooglePlayServiceFactory(ServiceFactory const& factory);
  static bool hasGooglePlayServiceFactory();

  explicit ServiceManager(boost::shared_ptr<SessionManager> const& sessionManager);

  // A copy of the list, in list order.
  std::vector<boost::shared_ptr<IService>> services() const { return _services; }
  // Every service's restore, in list order.
  void restore();
  // Every service's settleForQuit, all of them within limit; whether every
  // one stored what it waited for.
  bool settleForQuit(std::chrono::milliseconds limit);
  // The service the Google Play Music factory made; empty when none.
  boost::shared_ptr<IService> googlePlayService() const { return _googlePlayService; }

 private:
  std::vector<boost::shared_ptr<IService>> _services;
  boost::shared_ptr<SessionManager> _sessionManager;
  boost::shared_ptr<IService> _googlePlayService;
};

}  // namespace Tulk

#endif  // TULK_CORE_APP_SERVICE_MANAGER_H_

/*
 * Builds the fixed list of services and runs restore and quit settling over it in list order. The
 * Google Play factory is process-wide state behind its own mutex. The constructor reads it once,
 * so a factory installed later does not reach an existing manager.
 */
#include "core/app/service_manager.h"

#include <algorithm>

#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>

#include "core/app/local_service.h"

namespace Tulk {

namespace {

boost::mutex& factoryMutex() {
  static boost::mutex* mutex = new boost::mutex;
  return *mutex;
}

ServiceManager::ServiceFactory& googlePlayFactory() {
  static ServiceManager::ServiceFactory* factory = new ServiceManager::ServiceFactory;
  return *factory;
}

}  // namespace

void ServiceManager::setGooglePlayServiceFactory(ServiceFactory const& factory) {
  boost::lock_guard<boost::mutex> lock(factoryMutex());
  googlePlayFactory() = factory;
}

bool ServiceManager::hasGooglePlayServiceFactory() {
  boost::lock_guard<boost::mutex> lock(factoryMutex());
  return !googlePlayFactory().empty();
}

ServiceManager::ServiceManager(boost::shared_ptr<SessionManager> const& sessionManager)
    : _sessionManager(sessionManager) {
  boost::shared_ptr<LocalService> const local = LocalService::create(sessionManager);
  if (local) _services.push_back(local);
  ServiceFactory factory;
  {
    boost::lock_guard<boost::mutex> lock(factoryMutex());
    factory = googlePlayFactory();
  }
  // Called outside the lock, so the factory may use the static functions above without deadlock.
  if (factory) _googlePlayService = factory(sessionManager);
  if (_googlePlayService) _services.push_back(_googlePlayService);
}

void ServiceManager::restore() {
  for (boost::shared_ptr<IService> const& service : _services) service->restore();
}

bool ServiceManager::settleForQuit(std::chrono::milliseconds limit) {
  auto const deadline = std::chrono::steady_clock::now() + limit;
  bool settled = true;
  for (boost::shared_ptr<IService> const& service : _services) {
    // All services share one deadline: with a limit of 500 ms, a first one that takes 200 leaves
    // about 300 for the next. Once time is up, the rest are still asked, with a limit of zero.
    auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // The call stands left of &&, so one failure does not keep later services from being asked.
    settled = service->settleForQuit(std::max(left, std::chrono::milliseconds(0))) && settled;
  }
  return settled;
}

}  // namespace Tulk

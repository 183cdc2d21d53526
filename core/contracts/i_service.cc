/*
 * Gives a service its starting state and a default settling that reports success without waiting.
 */
#include "core/contracts/i_service.h"

namespace Tulk {

IService::IService() { _state.signal(Disconnected); }

IService::~IService() {}

bool IService::settleForQuit(std::chrono::milliseconds) { return true; }

}  // namespace Tulk

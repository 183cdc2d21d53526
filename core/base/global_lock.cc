#include "core/base/global_lock.h"

namespace Base {

boost::recursive_mutex globallock;

}  // namespace Base

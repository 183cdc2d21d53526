// Blocks a caller until a task it handed to another thread has run.
//
// `post` receives a wrapped task and must arrange for it to run on some
// other thread (a queue, a pool, a serial executor); the caller sleeps until
// the wrapped task has finished. Calling this where `post` would only run
// the task after the caller returns (the caller's own serial queue, say)
// blocks forever: callers check for that case first and run inline.
//
// Thread safety: may be called from any thread.

#ifndef TULK_CORE_BASE_TASK_WAITER_H_
#define TULK_CORE_BASE_TASK_WAITER_H_

#include <boost/function.hpp>

#include "core/base/executor.h"

namespace Base {

void postAndWaitUntilRun(boost::function<void(Task const&)> const& post,
                         Task const& task);

}  // namespace Base

#endif  // TULK_CORE_BASE_TASK_WAITER_H_

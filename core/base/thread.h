// A system thread that runs one function.
//
// The owner must join or detach the thread before destroying the object;
// destroying a joinable Thread ends the process, as std::thread does.
// Exceptions escaping the function are not caught.

#ifndef TULK_CORE_BASE_THREAD_H_
#define TULK_CORE_BASE_THREAD_H_

#include <pthread.h>

#include <boost/function.hpp>

namespace Base {

class Thread {
 public:
  // Starts the thread at once. Throws a pointer to a new std::runtime_error
  // ("error creating thread") when the system cannot start one.
  explicit Thread(boost::function<void()> const& function);
  ~Thread();

  Thread(Thread const&) = delete;
  Thread& operator=(Thread const&) = delete;

  // True when called on the started thread itself.
  bool isCurrent() const;

  // Waits for the thread to end. Throws a pointer to a new
  // std::runtime_error ("not joinable") when joined or detached before.
  void join();

  // Lets the thread run on by itself; the object may then be destroyed.
  void detach();

 private:
  boost::function<void()> _function;
  pthread_t _thread;
  bool _joinable;
};

}  // namespace Base

#endif  // TULK_CORE_BASE_THREAD_H_

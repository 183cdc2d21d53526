// Linked into every program of a ThreadSanitizer build (see the top-level
// CMakeLists.txt); nothing else is built from it.
//
// Qt starts child processes with clone(CLONE_VM | CLONE_VFORK): the child
// runs in the parent's memory, on the starting thread's own thread-local
// storage, until it calls exec. The sanitizer's clone interceptor treats
// every child as a forked copy and resets its bookkeeping there for the new
// process: the thread registry, a global "forked while multi-threaded"
// flag, and ignores for the calling thread that are never lifted. With a
// shared address space all of that lands in the parent. From the first
// started process on, the sanitizer then mislays synchronisation between
// live threads and reports accesses ordered by a mutex as races.
//
// This definition comes before the sanitizer's in the symbol search order,
// so Qt's call arrives here. A vfork-style child is started as a copy of
// the parent instead (CLONE_VFORK stays: the parent still waits until the
// child has called exec or ended), and the sanitizer's interceptor, found
// next in the search order, handles it as the fork it now is. Everything a
// vfork child may do is also allowed to a forked child.
#if !defined(__SANITIZE_THREAD__)
#error "only for ThreadSanitizer builds"
#endif

#include <dlfcn.h>
#include <sched.h>
#include <stdarg.h>
#include <sys/types.h>

#include <cstdio>
#include <cstdlib>

namespace {

typedef int (*CloneFunction)(int (*)(void*), void*, int, void*, ...);

CloneFunction nextClone() {
  static CloneFunction const next = [] {
    void* const symbol = dlsym(RTLD_NEXT, "clone");
    if (!symbol) {
      std::fprintf(stderr, "no clone after the program's own: %s\n", dlerror());
      std::abort();
    }
    return reinterpret_cast<CloneFunction>(symbol);
  }();
  return next;
}

}  // namespace

extern "C" int clone(int (*function)(void*), void* stack, int flags, void* argument, ...) {
  // glibc reads the optional arguments only for the flags that use them;
  // passing all three on is what its own callers do.
  va_list optional;
  va_start(optional, argument);
  pid_t* const parentTid = va_arg(optional, pid_t*);
  void* const tls = va_arg(optional, void*);
  pid_t* const childTid = va_arg(optional, pid_t*);
  va_end(optional);
  if ((flags & CLONE_VM) && (flags & CLONE_VFORK)) flags &= ~CLONE_VM;
  return nextClone()(function, stack, flags, argument, parentTid, tls, childTid);
}

// Objects that need a shared reference to themselves are made only through
// a static create built on this holder: it makes the object under a
// boost::shared_ptr (setting the enable_shared_from_this self-reference),
// after which create finishes the set-up that needs that reference.
//
//   static boost::shared_ptr<Foo> create(int a) {
//     boost::shared_ptr<Foo> foo = Base::SharedFromThis<Foo>(a).get();
//     foo->connectSignals();
//     return foo;
//   }

#ifndef TULK_CORE_BASE_SHARED_FROM_THIS_H_
#define TULK_CORE_BASE_SHARED_FROM_THIS_H_

#include <utility>

#include <boost/shared_ptr.hpp>

namespace Base {

template <typename T>
class SharedFromThis {
 public:
  template <typename... Args>
  explicit SharedFromThis(Args&&... args)
      : _object(new T(std::forward<Args>(args)...)) {}

  boost::shared_ptr<T> const& get() const { return _object; }
  operator boost::shared_ptr<T>() const { return _object; }

 private:
  boost::shared_ptr<T> _object;
};

}  // namespace Base

#endif  // TULK_CORE_BASE_SHARED_FROM_THIS_H_

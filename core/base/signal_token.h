// Tokens that keep function connections alive: a connection made with a
// function lasts as long as some holder (or a queued delivery) keeps its
// token. Dropping the last reference ends it.

#ifndef TULK_CORE_BASE_SIGNAL_TOKEN_H_
#define TULK_CORE_BASE_SIGNAL_TOKEN_H_

#include <boost/function.hpp>

namespace Base {

class SignalConnectionTokenBase {
 public:
  virtual ~SignalConnectionTokenBase() {}
};

class SignalConnectionToken : public SignalConnectionTokenBase {
 public:
  explicit SignalConnectionToken(boost::function<void()> const& function)
      : _function(function) {}
  void signal() { _function(); }

 private:
  boost::function<void()> _function;
};

template <typename T>
class ValueConnectionToken : public SignalConnectionTokenBase {
 public:
  explicit ValueConnectionToken(boost::function<void(T)> const& function)
      : _function(function) {}
  void signal(T value) { _function(value); }

 private:
  boost::function<void(T)> _function;
};

}  // namespace Base

#endif  // TULK_CORE_BASE_SIGNAL_TOKEN_H_

// The filter of a fetch: the name of a to-one relationship of the fetched
// entity and the parent value to match. An empty key means no filter.
//
// Thread safety: a plain value.

#ifndef TULK_CORE_STORE_DB_PREDICATE_H_
#define TULK_CORE_STORE_DB_PREDICATE_H_

#include <string>

namespace Base {

class DbPredicate {
 public:
  DbPredicate() : _kind(0) {}
  DbPredicate(std::string const& key, std::string const& value, int kind)
      : _key(key), _value(value), _kind(kind) {}

  std::string const& key() const { return _key; }
  std::string const& value() const { return _value; }
  bool hasKey() const { return !_key.empty(); }

 private:
  std::string _key;
  std::string _value;
  int _kind;  // carried for callers; no operation reads it
};

}  // namespace Base

#endif  // TULK_CORE_STORE_DB_PREDICATE_H_

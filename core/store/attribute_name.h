// The name of a stored attribute, kept once per process: every object's
// values refer to the one copy of each name instead of holding their own
// (a library holds the same dozen names once per song). Names are never
// released; the store's records use a small, fixed set of them.
//
// Thread safety: a plain value; names may be made on any thread.

#ifndef TULK_CORE_STORE_ATTRIBUTE_NAME_H_
#define TULK_CORE_STORE_ATTRIBUTE_NAME_H_

#include <cstddef>
#include <ostream>
#include <string>

namespace Base {

class AttributeName {
 public:
  AttributeName(std::string const& name);
  AttributeName(char const* name);
  AttributeName(char const* data, std::size_t size);

  std::string const& str() const { return *_name; }
  operator std::string const&() const { return *_name; }
  char const* c_str() const { return _name->c_str(); }
  std::size_t size() const { return _name->size(); }
  bool empty() const { return _name->empty(); }

  // Names compare by their bytes, as unsigned bytes.
  int compare(std::string const& other) const { return _name->compare(other); }
  bool operator==(AttributeName const& other) const {
    return _name == other._name;
  }
  bool operator!=(AttributeName const& other) const {
    return _name != other._name;
  }
  bool operator<(AttributeName const& other) const {
    return _name != other._name && _name->compare(*other._name) < 0;
  }

 private:
  std::string const* _name;  // the process's one copy
};

inline bool operator==(AttributeName const& name, std::string const& text) {
  return name.str() == text;
}
inline bool operator==(std::string const& text, AttributeName const& name) {
  return name.str() == text;
}
inline bool operator==(AttributeName const& name, char const* text) {
  return name.str() == text;
}
inline bool operator!=(AttributeName const& name, std::string const& text) {
  return name.str() != text;
}
inline bool operator!=(AttributeName const& name, char const* text) {
  return name.str() != text;
}
inline std::ostream& operator<<(std::ostream& out, AttributeName const& name) {
  return out << name.str();
}

}  // namespace Base

#endif  // TULK_CORE_STORE_ATTRIBUTE_NAME_H_

// A named property of an entity: an attribute or a relationship. Properties
// compare by name alone, as unsigned bytes.
//
// Thread safety: an immutable value after construction.

#ifndef TULK_CORE_STORE_PROPERTY_DESCRIPTION_H_
#define TULK_CORE_STORE_PROPERTY_DESCRIPTION_H_

#include <string>

namespace Base {

class PropertyDescription {
 public:
  virtual ~PropertyDescription() = 0;

  // Names equal byte for byte.
  virtual bool operator==(PropertyDescription const& other) const;
  // Names as unsigned bytes; a proper prefix orders first.
  virtual bool operator<(PropertyDescription const& other) const;

  std::string const& name() const { return _name; }

 protected:
  explicit PropertyDescription(std::string const& name) : _name(name) {}
  PropertyDescription(PropertyDescription const&) = default;
  PropertyDescription& operator=(PropertyDescription const&) = default;

  std::string _name;
};

}  // namespace Base

#endif  // TULK_CORE_STORE_PROPERTY_DESCRIPTION_H_

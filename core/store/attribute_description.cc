/*
 * Compares attribute descriptions by name, then type number, and supplies one shared empty
 * description.
 */
#include "core/store/attribute_description.h"

namespace Base {

AttributeDescription::AttributeDescription(std::string const& name,
                                           std::uint32_t type)
    : PropertyDescription(name), _type(type), _key(false) {}

AttributeDescription::~AttributeDescription() {}

// The key flag is left out, so descriptions differing only in it are equal.
bool AttributeDescription::operator==(AttributeDescription const& other) const {
  return _name == other._name && _type == other._type;
}

bool AttributeDescription::operator<(AttributeDescription const& other) const {
  if (_name != other._name) return _name < other._name;
  return _type < other._type;
}

AttributeDescription const& AttributeDescription::empty() {
  // Never deleted, so references stay valid even during static destruction.
  static AttributeDescription const* const description =
      new AttributeDescription(std::string(), 0);
  return *description;
}

}  // namespace Base

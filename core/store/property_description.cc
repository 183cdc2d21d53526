#include "core/store/property_description.h"

namespace Base {

PropertyDescription::~PropertyDescription() {}

bool PropertyDescription::operator==(PropertyDescription const& other) const {
  return _name == other._name;
}

bool PropertyDescription::operator<(PropertyDescription const& other) const {
  // std::string compares through char_traits<char>, which orders bytes as
  // unsigned char.
  return _name < other._name;
}

}  // namespace Base

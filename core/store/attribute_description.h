// The description of one attribute: its name, a declared type number that
// only takes part in comparisons, and whether its value identifies a record
// within its parent (the key attribute).
//
// Thread safety: a plain value.

#ifndef TULK_CORE_STORE_ATTRIBUTE_DESCRIPTION_H_
#define TULK_CORE_STORE_ATTRIBUTE_DESCRIPTION_H_

#include <cstdint>
#include <string>

#include "core/store/property_description.h"

namespace Base {

class AttributeDescription : public PropertyDescription {
 public:
  // The type number every identifying attribute of the stored schema uses.
  static std::uint32_t const StringType = 8;

  AttributeDescription(std::string const& name, std::uint32_t type);
  AttributeDescription(AttributeDescription const&) = default;
  AttributeDescription& operator=(AttributeDescription const&) = default;
  ~AttributeDescription() override;

  using PropertyDescription::operator==;
  using PropertyDescription::operator<;
  // Names equal and type numbers equal.
  virtual bool operator==(AttributeDescription const& other) const;
  // By name; for equal names the smaller type number first.
  virtual bool operator<(AttributeDescription const& other) const;

  void setKey(bool key) { _key = key; }
  bool isKey() const { return _key; }
  std::uint32_t type() const { return _type; }

  // Empty name, type 0, no key flag; lives until the process ends.
  static AttributeDescription const& empty();

 private:
  std::uint32_t _type;
  bool _key;
};

}  // namespace Base

#endif  // TULK_CORE_STORE_ATTRIBUTE_DESCRIPTION_H_

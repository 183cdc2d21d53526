// The description of one relationship of an entity. Its name is the name of
// the attribute that holds the related object's identifying value. A to-one
// relationship names this object's parent, a to-many one its children.
// Relationships compare by name alone.
//
// Thread safety: a plain value.

#ifndef TULK_CORE_STORE_RELATIONSHIP_DESCRIPTION_H_
#define TULK_CORE_STORE_RELATIONSHIP_DESCRIPTION_H_

#include <string>

#include "core/store/property_description.h"

namespace Base {

class RelationshipDescription : public PropertyDescription {
 public:
  enum Kind { ToMany = 0, ToOne = 1 };

  RelationshipDescription(std::string const& name, int kind,
                          std::string const& destination);
  RelationshipDescription(RelationshipDescription const&) = default;
  RelationshipDescription& operator=(RelationshipDescription const&) = default;
  ~RelationshipDescription() override;

  int kind() const { return _kind; }
  // The entity name of the related objects.
  std::string const& destination() const { return _destination; }

 private:
  int _kind;
  std::string _destination;
};

}  // namespace Base

#endif  // TULK_CORE_STORE_RELATIONSHIP_DESCRIPTION_H_

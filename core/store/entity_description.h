// The description of one entity: its name (the first part of each of its
// record keys), its attributes and its relationships.
//
// Copies share one immutable body, so objects that each carry their
// entity's description cost a reference count, not a copy of the sets.
//
// Thread safety: immutable after construction; copies may be used from any
// thread.

#ifndef TULK_CORE_STORE_ENTITY_DESCRIPTION_H_
#define TULK_CORE_STORE_ENTITY_DESCRIPTION_H_

#include <set>
#include <string>

#include <boost/shared_ptr.hpp>
#include <boost/unordered_map.hpp>

#include "core/store/attribute_description.h"
#include "core/store/relationship_description.h"

namespace Base {

class EntityDescription {
 public:
  typedef std::set<AttributeDescription> Attributes;
  typedef std::set<RelationshipDescription> Relationships;

  EntityDescription(std::string const& name, Attributes const& attributes,
                    Relationships const& relationships);

  std::string const& name() const { return _body->name; }
  Attributes const& attributes() const { return _body->attributes; }
  Relationships const& relationships() const { return _body->relationships; }

  // The first key-flagged attribute in set order, or
  // AttributeDescription::empty() when none is flagged.
  AttributeDescription keyAttribute() const { return _body->keyAttribute; }
  // The key attribute's name without a copy (empty when none is flagged).
  std::string const& keyAttributeName() const {
    return _body->keyAttribute.name();
  }

  // By name (unsigned bytes), then the attribute sets, then the
  // relationship sets, each compared element by element.
  bool operator<(EntityDescription const& other) const;

 private:
  struct Body {
    Body() : keyAttribute(AttributeDescription::empty()) {}
    std::string name;
    AttributeDescription keyAttribute;
    Attributes attributes;
    Relationships relationships;
    boost::unordered_map<std::string, AttributeDescription> attributesByName;
    boost::unordered_map<std::string, RelationshipDescription>
        relationshipsByName;
  };

  boost::shared_ptr<Body const> _body;
};

}  // namespace Base

#endif  // TULK_CORE_STORE_ENTITY_DESCRIPTION_H_

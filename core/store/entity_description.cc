/*
 * Builds the one body that copies of a description share, and orders descriptions by content, so
 * that two built separately from equal parts are equivalent as set or map keys.
 */
#include "core/store/entity_description.h"

#include <algorithm>

#include <boost/make_shared.hpp>

#include "core/base/containers.h"

namespace Base {

EntityDescription::EntityDescription(std::string const& name,
                                     Attributes const& attributes,
                                     Relationships const& relationships) {
  boost::shared_ptr<Body> body = boost::make_shared<Body>();
  body->name = name;
  body->attributes = attributes;
  body->relationships = relationships;
  body->attributesByName = toUnorderedMap(attributes);
  body->relationshipsByName = toUnorderedMap(relationships);
  for (Attributes::const_iterator it = attributes.begin();
       it != attributes.end(); ++it) {
    if (it->isKey()) {
      body->keyAttribute = *it;
      break;
    }
  }
  // Filled through a local pointer and from here on reachable only as const, so copies can read it
  // without a lock.
  _body = body;
}

bool EntityDescription::operator<(EntityDescription const& other) const {
  if (_body == other._body) return false;
  if (name() != other.name()) return name() < other.name();
  if (std::lexicographical_compare(
          attributes().begin(), attributes().end(),
          other.attributes().begin(), other.attributes().end()))
    return true;
  // Tells greater from equal: without it {b} against {a} would fall through to the relationships,
  // and each description could come out less than the other.
  if (std::lexicographical_compare(
          other.attributes().begin(), other.attributes().end(),
          attributes().begin(), attributes().end()))
    return false;
  return std::lexicographical_compare(
      relationships().begin(), relationships().end(),
      other.relationships().begin(), other.relationships().end());
}

}  // namespace Base

/*
 * Hands the name to the PropertyDescription base and keeps kind as the plain int given, without
 * checking it against the Kind enum.
 */
#include "core/store/relationship_description.h"

namespace Base {

RelationshipDescription::RelationshipDescription(std::string const& name,
                                                 int kind,
                                                 std::string const& destination)
    : PropertyDescription(name), _kind(kind), _destination(destination) {}

RelationshipDescription::~RelationshipDescription() {}

}  // namespace Base

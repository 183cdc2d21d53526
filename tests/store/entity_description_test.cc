/*
 * Pins down the ordering and equality rules of the store's schema descriptions, which decide what
 * counts as a duplicate and what comes first once they sit in sets. The tests build up from
 * attributes and relationships to entities holding sets of both, and then to a model holding a set
 * of entities. Key lookup depends on the same attribute order. A final test covers the predicate's
 * empty and keyed states.
 */
#include "core/store/entity_description.h"

#include <gtest/gtest.h>

#include "core/store/attribute_description.h"
#include "core/store/db_predicate.h"
#include "core/store/managed_object_model.h"
#include "core/store/relationship_description.h"

namespace {

using Base::AttributeDescription;
using Base::EntityDescription;
using Base::PropertyDescription;
using Base::RelationshipDescription;

AttributeDescription keyed(std::string const& name, std::uint32_t type) {
  AttributeDescription attribute(name, type);
  attribute.setKey(true);
  return attribute;
}

TEST(EntityDescriptionTest, AttributesCompareByNameThenType) {
  AttributeDescription const a8("a", 8), a3("a", 3), b1("b", 1);
  EXPECT_FALSE(a8 == a3);
  // The cast selects the base class comparison, which looks at the name alone, so types 8 and 3 no
  // longer matter.
  EXPECT_TRUE(static_cast<PropertyDescription const&>(a8) ==
              static_cast<PropertyDescription const&>(a3));
  EXPECT_TRUE(a3 < a8);
  EXPECT_TRUE(a8 < b1);
  // Unsigned bytes: a high byte orders after ASCII; a prefix orders first.
  EXPECT_TRUE(AttributeDescription("z", 0) < AttributeDescription("\xC3", 0));
  // The types run the other way, 9 against 0, so this passes only if the name is compared before
  // the type.
  EXPECT_TRUE(AttributeDescription("ab", 9) < AttributeDescription("abc", 0));
}

TEST(EntityDescriptionTest, RelationshipsCompareByNameOnly) {
  RelationshipDescription const one("playlist", 1, "Playlist");
  RelationshipDescription const many("playlist", 0, "Other");
  EXPECT_TRUE(one == many);
  EntityDescription::Relationships set;
  set.insert(one);
  // Equal names make this insert a no-op: the set keeps the first element, hence kind 1 below
  // rather than 0.
  set.insert(many);
  ASSERT_EQ(1u, set.size());
  EXPECT_EQ(1, set.begin()->kind());
}

TEST(EntityDescriptionTest, KeyAttributeIsTheFirstFlaggedInSetOrder) {
  EntityDescription::Attributes attributes;
  attributes.insert(AttributeDescription("title", 2));
  EntityDescription const none("Song", attributes, {});
  // With no flagged attribute, the lookup yields an empty, unflagged description instead of
  // falling back to "title".
  EXPECT_EQ("", none.keyAttribute().name());
  EXPECT_EQ(0u, none.keyAttribute().type());
  EXPECT_FALSE(none.keyAttribute().isKey());

  attributes.insert(keyed("zid", 8));
  attributes.insert(keyed("id", 9));
  attributes.insert(keyed("id", 8));
  // Set order is id/8, id/9, title/2, zid/8, so the first flagged entry is id/8 although it was
  // inserted last.
  EntityDescription const several("Song", attributes, {});
  EXPECT_EQ("id", several.keyAttribute().name());
  EXPECT_EQ(8u, several.keyAttribute().type());
  EXPECT_TRUE(several.keyAttribute().isKey());
}

TEST(EntityDescriptionTest, EntitiesOrderByNameThenAttributesThenRelationships) {
  EntityDescription::Attributes idOnly;
  idOnly.insert(keyed("id", 8));
  EntityDescription::Attributes idAndName = idOnly;
  idAndName.insert(AttributeDescription("name", 2));
  EntityDescription::Relationships songs;
  songs.insert(RelationshipDescription("songs", 0, "Song"));

  EntityDescription const a("A", idAndName, {});
  EntityDescription const b("B", idOnly, {});
  EntityDescription const bWithMore("B", idAndName, {});
  EntityDescription const bWithSongs("B", idOnly, songs);
  // "A" has the larger attribute set, yet its name settles the order first.
  EXPECT_TRUE(a < b);
  EXPECT_TRUE(b < bWithMore);  // a proper prefix orders first
  EXPECT_FALSE(bWithMore < b);
  EXPECT_TRUE(b < bWithSongs);
  EXPECT_FALSE(b < EntityDescription("B", idOnly, {}));

  Base::ManagedObjectModel::Entities entities;
  entities.insert(bWithSongs);
  entities.insert(a);
  // Equivalent to bWithSongs in name, attributes and relationships, so the set drops it and two
  // entities remain.
  entities.insert(EntityDescription("B", idOnly, songs));
  Base::ManagedObjectModel const model(entities);
  ASSERT_EQ(2u, model.entities().size());
  EXPECT_EQ("A", model.entities().begin()->name());
}

TEST(EntityDescriptionTest, CopiesKeepTheDescription) {
  EntityDescription::Attributes attributes;
  attributes.insert(keyed("id", 8));
  EntityDescription const original("Song", attributes, {});
  EntityDescription copy = original;
  EXPECT_EQ("Song", copy.name());
  EXPECT_EQ(1u, copy.attributes().size());
  // Neither side ordering before the other is how a set recognises equivalents, so a copy would
  // count as a duplicate.
  EXPECT_FALSE(copy < original);
  EXPECT_FALSE(original < copy);
}

TEST(DbPredicateTest, EmptyAndKeyed) {
  Base::DbPredicate const empty;
  EXPECT_FALSE(empty.hasKey());
  EXPECT_EQ("", empty.value());
  Base::DbPredicate const keyedPredicate("playlist", "all", 0);
  EXPECT_TRUE(keyedPredicate.hasKey());
  EXPECT_EQ("playlist", keyedPredicate.key());
  EXPECT_EQ("all", keyedPredicate.value());
}

}  // namespace

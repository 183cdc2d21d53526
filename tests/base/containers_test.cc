/*
 * Checks the container helpers and the creation of objects that can return shared pointers to
 * themselves, each on a few small values.
 */
#include <map>
#include <set>
#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <gtest/gtest.h>

#include "core/base/containers.h"
#include "core/base/shared_from_this.h"

namespace {

class Widget : public boost::enable_shared_from_this<Widget> {
 public:
  Widget(int a, std::string b) : a(a), b(b) {}
  static boost::shared_ptr<Widget> create(int a, std::string const& b) {
    return Base::SharedFromThis<Widget>(a, b).get();
  }
  int a;
  std::string b;
};

TEST(SharedFromThis, MadeObjectsCanHandOutReferencesToThemselves) {
  boost::shared_ptr<Widget> widget = Widget::create(3, "x");
  EXPECT_EQ(widget->shared_from_this(), widget);
  // A count of one shows that the creating helper has kept no reference of its own.
  EXPECT_EQ(widget.use_count(), 1);
  // No shared pointer owns this object, so its inner weak pointer is empty and shared_from_this()
  // throws.
  Widget plain(1, "y");
  EXPECT_THROW(plain.shared_from_this(), boost::bad_weak_ptr);
}

TEST(Containers, MapSetValueReplacesOrAdds) {
  std::map<std::string, std::string> map{{"title", "a"}};
  Base::mapSetValue(map, std::string("title"), std::string("b"));
  EXPECT_EQ(map.size(), 1u);
  EXPECT_EQ(map["title"], "b");
  Base::mapSetValue(map, std::string("artist"), std::string("c"));
  EXPECT_EQ(map.size(), 2u);
}

TEST(Containers, InitKeepsArrayOrder) {
  static char const* const keys[] = {"a", "b", "c", "d", "e", "f", "g", "h"};
  std::vector<std::string> v = Base::init<std::vector<std::string>>(keys);
  EXPECT_EQ(v, (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h"}));
}

struct Described {
  std::string _name;
  int type;
  std::string const& name() const { return _name; }
  // Equal names are ordered by type, which fixes the entry that comes first.
  bool operator<(Described const& o) const {
    return _name != o._name ? _name < o._name : type < o.type;
  }
};

TEST(Containers, ToUnorderedMapKeepsTheFirstOfEqualNames) {
  // The set sorts type 1 before type 2 whatever the order written here. The conversion meets 1
  // first and drops the later "rating", leaving two entries.
  std::set<Described> set{{"rating", 2}, {"rating", 1}, {"title", 3}};
  auto map = Base::toUnorderedMap(set);
  EXPECT_EQ(map.size(), 2u);
  EXPECT_EQ(map["rating"].type, 1);
}

}  // namespace

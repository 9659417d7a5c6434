/*
 * Checks a store that keeps seven built-in materials apart from a list of custom ones, which
 * starts empty. Built-ins are compared by index with a table of expected values; custom entries
 * are created by name, then found, swapped, de-duplicated and destroyed while the built-ins stay.
 * Items come out as shared handles, so a change made through one shows in the next lookup. An
 * index outside its list throws rt::Error, whereas an unknown name gives nullptr or -1.
 */
#include <gtest/gtest.h>

#include "runtime/error.h"
#include "store/MaterialList.h"

namespace {

// Rows fill these fields by position, and the five numbers share one type, so a swapped pair would
// compile and only fail at run time.
struct Expected {
  const char* name;
  double elasticity, dynamicFriction, staticFriction, density, rollingFriction;
};

TEST(MaterialList, BuiltInsInOrderWithTheirValues) {
  const Expected table[] = {
      {"default", 0, 1, 2, 1, 0.001},   {"glass", 0.4, 0.4, 0.94, 2.6, 0.002},
      {"ice", 0.3, 0.03, 0.1, 0.9, 0.0001}, {"rubber", 0.8, 1, 1.4, 1.5, 0.01},
      {"sand", -1, 0.45, 0.6, 1.6, 16}, {"steel", 0.2, 0.57, 0.74, 7.8, 0.001},
      {"wood", 0.4, 0.2, 0.38, 0.7, 0.005},
  };
  MaterialList ml;
  // Fatal on mismatch, because the loop below indexes both the table and the list up to 6.
  ASSERT_EQ(ml.getDefaultMaterialCount(), 7);
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(table[i].name);
    EXPECT_EQ(ml.getDefaultMaterialNameByIndex(i), table[i].name);
    auto m = ml.getDefaultMaterialByIndex(i);
    EXPECT_DOUBLE_EQ(m->elasticity, table[i].elasticity);
    EXPECT_DOUBLE_EQ(m->dynamicFriction, table[i].dynamicFriction);
    EXPECT_DOUBLE_EQ(m->staticFriction, table[i].staticFriction);
    EXPECT_DOUBLE_EQ(m->density, table[i].density);
    EXPECT_DOUBLE_EQ(m->rollingFriction, table[i].rollingFriction);
  }
  EXPECT_EQ(ml.getDefaultMaterialItem(), ml.getDefaultMaterialByIndex(0));
  EXPECT_EQ(ml.getDefaultMaterialItemName(), "default");
  // The names come back sorted, which is not the order of the fields in Expected.
  EXPECT_EQ(ml.getPropertyList(), (std::vector<std::string>{"density", "dynamicFriction", "elasticity",
                                                            "rollingFriction", "staticFriction"}));
  EXPECT_EQ(ml.getMaterialCount(), 0);
  EXPECT_EQ(ml.getSaveID(), -1);
}

TEST(MaterialItem, ConstructorTakesElasticityFirstAndPropertiesByName) {
  MaterialItem m(0.5);
  EXPECT_EQ(m.elasticity, 0.5);
  EXPECT_EQ(m.density, 1);
  EXPECT_EQ(m.dynamicFriction, 1);
  EXPECT_EQ(m.rollingFriction, 0.001);
  EXPECT_EQ(m.staticFriction, 2);
  *m.property("staticFriction") = 3;
  EXPECT_EQ(m.staticFriction, 3);
  EXPECT_EQ(m.property("friction"), nullptr);
}

TEST(MaterialList, LookupByNamePrefersBuiltInsAndHandsItemsOutLive) {
  MaterialList ml;
  ml.createNewMaterial("x");
  ml.createNewMaterial("wood");
  // The two lookups search different lists. By name, the built-in at index 6 hides the custom
  // "wood"; the index lookup answers 1, a position in the custom list, so it must not be used to
  // fetch a built-in.
  EXPECT_EQ(ml.getMaterialItemByName("wood"), ml.getDefaultMaterialByIndex(6));
  EXPECT_EQ(ml.getMaterialIndexByName("wood"), 1);
  EXPECT_EQ(ml.getMaterialItemByName("nothing"), nullptr);
  EXPECT_EQ(ml.getMaterialIndexByName("nothing"), -1);

  auto x = ml.getMaterialItemByName("x");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->density, 1);
  x->density = 9;
  EXPECT_EQ(ml.getMaterialByIndex(0)->density, 9);
  // Seven built-ins come first, then the two custom names, so "wood" is listed twice.
  EXPECT_EQ(ml.getAllMaterialNameList().size(), 9u);
  EXPECT_EQ(ml.getAllMaterialNameList().back(), "wood");
}

TEST(MaterialList, RemoveDuplicatesKeepsEachFirstEntryInOrder) {
  struct Case {
    std::vector<std::string> names;
    int removed;
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {{"a", "b", "a", "a"}, 2, {"a", "b"}},
      {{"a", "a", "a"}, 2, {"a"}},
      {{"b", "a", "b", "c", "a", "c"}, 3, {"b", "a", "c"}},
      {{"a", "b"}, 0, {"a", "b"}},
      {{}, 0, {}},
  };
  for (const auto& c : cases) {
    MaterialList ml;
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      ml.createNewMaterial(c.names[i]);
      // The density records the starting position, which tells entries of one name apart. For b,
      // a, b, c, a, c the survivors must carry 0, 1 and 3.
      ml.getMaterialByIndex(static_cast<int32_t>(i))->density = static_cast<double>(i);
    }
    EXPECT_EQ(ml.removeMaterialDuplicates(), c.removed);
    ASSERT_EQ(ml.getMaterialCount(), static_cast<int32_t>(c.left.size()));
    for (std::size_t i = 0; i < c.left.size(); ++i) {
      EXPECT_EQ(ml.getMaterialNameByIndex(static_cast<int32_t>(i)), c.left[i]);
      // The survivor of a name is its first entry.
      std::size_t first = 0;
      while (c.names[first] != c.left[i]) ++first;
      EXPECT_EQ(ml.getMaterialByIndex(static_cast<int32_t>(i))->density, static_cast<double>(first));
    }
  }
}

TEST(MaterialList, EditingTheCustomList) {
  MaterialList ml;
  ml.createNewMaterial("a");
  ml.createNewMaterial("b");
  auto a = ml.getMaterialByIndex(0);
  ml.switchMaterialsByIndex(0, 1);
  EXPECT_EQ(ml.getMaterialNameByIndex(1), "a");
  // The swap moves the item together with its name; the handle taken earlier still points to "a".
  EXPECT_EQ(ml.getMaterialByIndex(1), a);
  ml.removeMaterial(0);
  EXPECT_EQ(ml.getMaterialNameByIndex(0), "a");
  // One entry is left after the removal, so index 1 is just past the end.
  EXPECT_THROW(ml.getMaterialByIndex(1), rt::Error);
  EXPECT_THROW(ml.removeMaterial(-1), rt::Error);
  EXPECT_THROW(ml.getDefaultMaterialByIndex(7), rt::Error);
  ml.destroyMaterials();
  EXPECT_EQ(ml.getMaterialCount(), 0);
  EXPECT_EQ(ml.getDefaultMaterialCount(), 7);
  ml.setSaved();
  ml.setSaved();
  // The counter starts at -1, so two saves bring it to 1.
  EXPECT_EQ(ml.getSaveID(), 1);
}

}  // namespace

/*
 * Checks that the engine-side material list follows the stored table. The fixture loads a mirror
 * from a table with four custom materials, and the tests then edit the table, mark it saved and
 * call update. The mirror reacts to the save id, so an edit has to be followed by setSaved before
 * update reports it.
 */
#include <gtest/gtest.h>

#include "physics/material.h"
#include "store/MaterialList.h"
#include "world/VektMaterialList.h"

namespace {

class MaterialMirror : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last name repeats a built-in one, to show which of the two a lookup finds.
    for (const char* name : {"a", "b", "c", "glass"}) table->createNewMaterial(name);
    mirror.loadMaterials(table);
  }
  std::shared_ptr<MaterialList> table = std::make_shared<MaterialList>();
  VektMaterialList mirror;
};

TEST_F(MaterialMirror, MirrorsBuiltInsThenCustomsByFirstName) {
  const auto& names = mirror.getNameList();
  // Seven built-ins plus four customs. The repeated "glass" keeps its own entry, and the first
  // custom, "a", is at index 7.
  ASSERT_EQ(names.size(), 11u);
  EXPECT_EQ(names[0], "default");
  EXPECT_EQ(names[7], "a");
  auto glass = mirror.getVektMaterialByName("glass");
  ASSERT_TRUE(glass);
  EXPECT_DOUBLE_EQ(glass->density(), table->getDefaultMaterialByIndex(1)->density);
  EXPECT_EQ(mirror.getVektMaterialByName(""), nullptr);
  EXPECT_EQ(mirror.getVektMaterialByName("Glass"), nullptr);
  // Nothing changes while the save id stays.
  EXPECT_EQ(mirror.update(), std::nullopt);
}

TEST_F(MaterialMirror, RefreshesInPlaceOrRebuilds) {
  auto c = mirror.getVektMaterialByName("c");
  // A save with the values as loaded reports nothing.
  table->setSaved();
  // An empty list means a save was seen but no value differed; nullopt means there was no new save
  // to look at.
  EXPECT_EQ(mirror.update(), std::vector<std::string>{});
  EXPECT_EQ(mirror.update(), std::nullopt);

  // Index 2 counts the customs alone: a, b, c. The object fetched earlier must show the new value,
  // so holders of the pointer need not fetch it again.
  table->getMaterialByIndex(2)->elasticity = 0.75;
  table->setSaved();
  EXPECT_EQ(mirror.update(), std::vector<std::string>{"c"});
  EXPECT_EQ(mirror.getVektMaterialByName("c"), c);
  EXPECT_DOUBLE_EQ(c->elasticity(), 0.75);

  table->createNewMaterial("d");
  table->setSaved();
  auto all = mirror.update();
  ASSERT_TRUE(all);
  // A changed number of materials rebuilds the lot: all 12 names are reported, and the pointers
  // fetched earlier no longer match.
  EXPECT_EQ(all->size(), 12u);
  EXPECT_EQ(all->back(), "d");
  EXPECT_NE(mirror.getVektMaterialByName("c"), c);

  // A new load makes new objects and keeps the save id seen.
  auto before = mirror.getVektMaterialByName("a");
  mirror.loadMaterials(table);
  EXPECT_NE(mirror.getVektMaterialByName("a"), before);
  EXPECT_EQ(mirror.update(), std::nullopt);
}

}  // namespace

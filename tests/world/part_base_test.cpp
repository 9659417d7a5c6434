/*
 * Checks what the part base class does for its kinds: loading save data, keeping the owner chain,
 * writing registered properties, and finding children in group links. Parts are made without a
 * world, mostly through the made helper, which sets the ids before it calls createNew. Markers
 * serve as plain parts, group links as owners and containers.
 */
#include <gtest/gtest.h>

#include "codec/value.h"
#include "runtime/error.h"
#include "runtime/trace.h"
#include "world/VektPartGroupLink.h"
#include "world/VektPartMarker.h"
#include "world/parts/VektPartCondition.h"

namespace {

using codec::Value;

// Ids, layer and depth are set before createNew, because loading the save data throws when an id
// is empty.
template <class T>
std::shared_ptr<T> made(const std::string& uid, Value saveData = Value::object(), int32_t layer = 1, int32_t depth = 0) {
  auto part = std::make_shared<T>(0, 0);
  part->setUniqueID(uid);
  part->setModifyID(uid + "-m");
  part->setLayer(layer);
  part->setDepth(depth);
  part->createNew(saveData);
  return part;
}

// Exposes the property registry.
class RegistryPart : public VektPart {
 public:
  using VektPart::assignAllProperties;
  using VektPart::assignProperty;
  using VektPart::registerProperty;
  using VektPart::VektPart;
};

TEST(VektPart, LoadSaveDataNeedsBothIdsAndKeepsTheVeryObject) {
  // One id is missing in each round, so either alone must be enough to raise the error.
  for (auto [uid, mid] : {std::pair{"", "m"}, std::pair{"u", ""}}) {
    VektPartMarker marker(0, 0);
    marker.setUniqueID(uid);
    marker.setModifyID(mid);
    Value saveData = Value::object({{"name", "n"}});
    try {
      marker.createNew(saveData);
      FAIL() << "no error for uid '" << uid << "' mid '" << mid << "'";
    } catch (const rt::Error& e) {
      EXPECT_STREQ(e.what(), "must set uniqueID and modifyID, before loading saveData");
    }
    // The save data is stored before the ids are checked and the fields are read after it, so a
    // failed load leaves the object in place and the name empty.
    EXPECT_TRUE(marker.getSaveData().sameObject(saveData));
    EXPECT_EQ(marker.getName(), "");
  }
  Value saveData = Value::object({{"name", "n"}, {"subtype", "s"}, {"groupName", "g"}});
  auto marker = made<VektPartMarker>("a", saveData);
  EXPECT_TRUE(marker->getSaveData().sameObject(saveData));
  EXPECT_EQ(marker->getName(), "n");
  EXPECT_EQ(marker->getSubtype().asString(), "s");
  EXPECT_EQ(marker->getGroupName(), "g");
  marker->destroy();
  EXPECT_FALSE(marker->isAlive());
  // Destroying a part clears its alive flag but keeps its id and name, so it can still be named
  // afterwards.
  EXPECT_EQ(marker->getUniqueID(), "a");
  EXPECT_EQ(marker->getName(), "n");
}

TEST(VektPart, LayerListsOwnerChainAndText) {
  auto outer = made<VektPartGroupLink>("A", Value::object({{"subtype", "outerWO"}}), 3, 7);
  auto inner = made<VektPartGroupLink>("B", Value::object({{"subtype", "innerWO"}}), 4, 8);
  inner->assignWorldObjectOwner(outer);
  auto condition = std::make_shared<VektPartCondition>(0, 0);
  condition->setUniqueID("C");
  condition->setModifyID("m");
  condition->setLayer(5);
  condition->setDepth(9);
  // This makes the chain A, B, C. The lists are filled only by the calculate call below, after the
  // owners are set.
  condition->assignWorldObjectOwner(inner);
  condition->createNew(Value::object({{"subtype", "Condition"}}));

  condition->calculateAndSetLayerAndDepthList();
  // Outermost owner first and the part itself last, with layers and depths matching index by
  // index.
  EXPECT_EQ(condition->getLayerList(), (std::vector<int32_t>{3, 4, 5}));
  EXPECT_EQ(condition->getDepthList(), (std::vector<int32_t>{7, 8, 9}));
  EXPECT_EQ(condition->getTopWoldObjectOwner(), outer);
  EXPECT_EQ(condition->toString(), "VektPartCondition (subtype = Condition, owner subtype = innerWO, UID = C)");

  auto loose = made<VektPartMarker>("M");
  loose->calculateAndSetLayerAndDepthList();
  EXPECT_EQ(loose->getLayerList(), (std::vector<int32_t>{1}));
  // A part without an owner has no top owner; it does not count as its own.
  EXPECT_EQ(loose->getTopWoldObjectOwner(), nullptr);
  EXPECT_EQ(loose->toString(), "VektPartMarker (subtype = null, UID = M)");
}

TEST(VektPart, PropertyRegistryWritesPresentValuesOnly) {
  RegistryPart part(0, 0);
  part.setUniqueID("u");
  part.setModifyID("m");
  part.registerProperty("stiff");
  // The second argument names the member that holds the property. The callback gets it as the
  // first part, so this one is written as "filter.collisionGroup" and the others with an empty
  // member.
  part.registerProperty("collisionGroup", "filter");
  part.registerProperty("maxForce");
  part.loadSaveData(Value::object({{"stiff", false}, {"collisionGroup", 0}, {"maxForce", nullptr}}));
  std::vector<std::string> written;
  part.assignAllProperties([&](const std::string& member, const std::string& property, const Value& value) {
    written.push_back(member + "." + property + "=" + value.toText());
  });
  // False and 0 count as present and are written, in the order of registration. The null is left
  // out.
  EXPECT_EQ(written, (std::vector<std::string>{".stiff=false", "filter.collisionGroup=0"}));
}

TEST(VektPartGroupLink, FindsChildrenByIdAndPath) {
  auto top = made<VektPartGroupLink>("L1");
  auto nested = made<VektPartGroupLink>("L2");
  auto body = made<VektPartMarker>("B");
  auto deep = made<VektPartMarker>("D");
  auto deepTwin = made<VektPartMarker>("D");
  top->addPart(body);
  top->addPart(nested);
  nested->addPart(deep);
  // A second child with the same id, to show that the first one added is found.
  nested->addPart(deepTwin);

  rt::TraceCapture trace;
  EXPECT_EQ(top->findPart("B"), body);
  // findPart looks at direct children only; D sits one level down, inside L2.
  EXPECT_EQ(top->findPart("D"), nullptr);
  // The 1 is the index to start from, so "L1", the name of the group itself, is skipped and the
  // search goes on with L2 and then D.
  EXPECT_EQ(top->findPartByPath({"L1", "L2", "D"}, 1), deep);
  EXPECT_EQ(top->findPartByPath({"L2"}), nested);
  EXPECT_EQ(top->findPartByPath({"D"}), nullptr);
  EXPECT_EQ(top->findPartByPath({"L2", "X"}), nullptr);
  // An id that is simply not found gives null without a trace. Only a path that tries to pass
  // through a part that is no group link, as B below, is reported.
  EXPECT_TRUE(trace.lines().empty());
  EXPECT_EQ(top->findPartByPath({"B", "D"}), nullptr);
  EXPECT_EQ(trace.lines(), (std::vector<std::string>{
                               "can't connect: intermediate part id can't be non-group link (world object), idList = B,D"}));

  top->destroy();
  EXPECT_TRUE(top->getPartList().empty());
  // The group lets go of its children without destroying them, so they must be torn down
  // separately.
  EXPECT_TRUE(body->isAlive());
}

}  // namespace

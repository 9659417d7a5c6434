/*
 * Gives a world small hand-made levels and checks which parts come out, in which list and in which
 * order. Most tests pass part records to a WorldFixture, call loadLevel and then read the main
 * lists, the trace lines or both; the filter test drives a VektPartList by hand and reads its load
 * list instead. A refused record leaves a warning in the trace and loading goes on, so warning
 * texts and their order count as results. World objects travel beside the level and come in
 * through PartGroupLink records that name them by subtype.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/error.h"
#include "world/VektPartBody.h"
#include "world/VektPartConstraint.h"
#include "world/VektPartGroupLink.h"
#include "world/VektPartMarker.h"
#include "world/parts/VektPartActivator.h"
#include "world/parts/VektPartCamera.h"
#include "world/parts/VektPartCondition.h"
#include "world/parts/VektPartEmitter.h"
#include "world/parts/VektPartGraphic.h"
#include "world/parts/VektPartKey.h"
#include "world/parts/VektPartOverrider.h"
#include "world_fixture.h"

namespace {

using namespace worldtest;

// Builds the saveData part of a record; the keys around it come from record() in the fixture.
Value sd(std::initializer_list<std::pair<std::string, Value>> fields) { return Value::object(fields); }

// A joint at the origin with a single point. cuid names the two bodies it ties and ddp gives, for
// each of them, the indexes of the points it uses. Both are index 0 here, the one index that
// exists, so a test can break the joint by writing any other number.
Value pivot(const std::string& uid, const std::string& a, const std::string& b) {
  return record("PartJoint", uid, 0, 0,
                sd({{"subtype", "PivotJoint"},
                    {"cuid", Value::array({a, b})},
                    {"ddp", Value::array({Value::array({0}), Value::array({0})})}}),
                {{0, 0}});
}

// Overwrites the layerNum of 1 and the depth of 0 that record() puts in, because these two values
// decide the order of the graphic list.
Value graphic(const std::string& uid, int32_t layer, int32_t depth, const std::string& body = "") {
  Value r = record("PartGraphic", uid, 0, 0, sd({{"subtype", "asset"}, {"cuid", Value::array({body})}}));
  r.set("layerNum", layer);
  r.set("depth", depth);
  return r;
}

// Keeps the list's order, so one comparison checks both membership and order. A template because
// the lists hold different part types that share getUniqueID().
template <class List>
std::vector<std::string> ids(const List& list) {
  std::vector<std::string> out;
  for (const auto& part : list) out.push_back(part->getUniqueID());
  return out;
}

// A level of every kind: groups, shapes, joints, an instance with placement.
std::vector<Value> mixedLevel() {
  // Record order matters: except for the graphics, which get sorted, the expected lists follow it.
  // J names G and P by id, L1 pulls in the world object outer, and the link called missing names
  // one that is not supplied. The marker after stands at the end to show that the skipped records
  // before it did not stop the loading.
  return {
      group("PartGroup", "G", {record("PartPoly", "p1", 0, 0, sd({}), square(10)),
                               record("PartCircle", "c1", 30, 0, sd({}), {{0, 0}, {5, 0}}),
                               group("PartGroup", "G2", {record("PartPoly", "p2", 0, 40, sd({}), square(5))})},
            sd({{"bodyType", "DYNAMIC"}})),
      record("PartPoly", "P", 100, 50, sd({{"bodyType", "STATIC"}}), square(20)),
      group("PartGroup", "loose", {record("PartPoly", "l1", 0, 0, sd({{"bodyType", ""}}), square(5)),
                                   record("PartPoly", "l2", 50, 0, sd({{"bodyType", ""}}), square(5))},
            sd({{"bodyType", ""}})),
      group("PartGroup", "empty", {}, sd({{"bodyType", "DYNAMIC"}})),
      pivot("J", "G", "P"),
      record("PartJoint", "none", 0, 0, sd({{"subtype", ""}}), {{0, 0}}),
      record("PartMarker", "M", 12.9, -12.9, sd({{"subtype", "start"}}), {{0, 0}}),
      record("PartKey", "K", 0, 0, sd({})),
      record("PartCondition", "C", 0, 0, sd({{"subtype", "Condition"}})),
      record("PartActivator", "A", 0, 0, sd({}), {{0, 0}}),
      record("PartEmitter", "E", 0, 0, sd({})),
      record("PartOverrider", "O", 0, 0, sd({})),
      record("PartCamera", "CAM", 0, 0, sd({}), {{0, 0}}),
      graphic("g1", 1, 0),
      graphic("g2", 3, 0),
      graphic("g3", 2, 5),
      graphic("g4", 2, 1),
      record("PartFoo", "F", 0, 0, sd({})),
      group("PartGroupLink", "L1", {}, sd({{"subtype", "outer"}, {"grot", 90}}), 100, 0),
      group("PartGroupLink", "missing", {}, sd({{"subtype", "nowhere"}})),
      record("PartMarker", "after", 0, 0, sd({{"subtype", "after"}}), {{0, 0}}),
  };
}

// Two levels of nesting: outer holds a link to inner next to a body of its own, and inner holds
// one graphic. That lets a test tell the direct owner of a part from the instance further out.
std::vector<Value> mixedWorldObjects() {
  return {
      worldObject("outer", {group("PartGroupLink", "L2", {}, sd({{"subtype", "inner"}, {"grot", 0}}), 10, 0),
                            record("PartPoly", "wb", 5, 0, sd({{"bodyType", "DYNAMIC"}}), square(5))}),
      worldObject("inner", {graphic("wg", 1, 0)}),
  };
}

TEST(PartLoading, ALevelOfEveryKindFillsTheMainLists) {
  WorldFixture f(mixedLevel(), mixedWorldObjects());
  f.world->loadLevel("level", 0, false);
  VektPartList& list = f.parts();

  // One body for both nested groups, one per free shape and per shape of
  // the bodiless group, one in the instance; none for the empty group.
  EXPECT_EQ(ids(list.getBList()), (std::vector<std::string>{"G", "P", "l1", "l2", "wb"}));
  // The joint record called none makes no constraint, so J stands alone.
  EXPECT_EQ(ids(list.getCList()), (std::vector<std::string>{"J"}));
  EXPECT_EQ(ids(list.getMList()), (std::vector<std::string>{"M", "after"}));
  EXPECT_EQ(ids(list.getKList()), (std::vector<std::string>{"K"}));
  EXPECT_EQ(ids(list.getCNList()), (std::vector<std::string>{"C"}));
  EXPECT_EQ(ids(list.getAList()), (std::vector<std::string>{"A"}));
  EXPECT_EQ(ids(list.getEList()), (std::vector<std::string>{"E"}));
  EXPECT_EQ(ids(list.getCMList()), (std::vector<std::string>{"CAM"}));
  // The overrider ends itself while it links and never reaches its list.
  EXPECT_TRUE(list.getOList().empty());
  // Parts wait in the load list only until the main lists take them over, so nothing may remain
  // there after loadLevel.
  EXPECT_TRUE(list.getLoadList().empty());
  // Larger layers first, then smaller depths.
  EXPECT_EQ(ids(list.getGList()), (std::vector<std::string>{"g2", "g4", "g3", "g1", "wg"}));
  // An instance is listed ahead of the instances inside it, which the index-based checks below
  // rely on.
  EXPECT_EQ(ids(list.getGLList()), (std::vector<std::string>{"L1", "L2"}));
  EXPECT_EQ(f.tracesStartingWith("PartFoo"),
            (std::vector<std::string>{"PartFoo is not recognized at loadPartsRecursive in VektPartList. Skipping instead."}));

  auto marker = list.findMarkerBySubtype("start");
  ASSERT_TRUE(marker);
  // Coordinates are cut toward zero: 12.9 gives 12 and -12.9 gives -12, where rounding down would
  // give -13.
  EXPECT_EQ(marker->getInitX(), 12);
  EXPECT_EQ(marker->getInitY(), -12);

  // The nested instance: (10, 0) turned by 90 about the outer origin, moved by (100, 0).
  const auto& links = list.getGLList();
  // An assertion rather than an expectation, since the placement checks below make sense only if
  // L2 really sits inside L1.
  ASSERT_EQ(links[1]->getWorldObjectOwner(), links[0]);
  const auto& wg = list.getGList().back();
  ASSERT_TRUE(wg->getModifyParams());
  // L2 lies at (10, 0) in outer. A turn by 90 takes that to (0, 10), and adding L1's (100, 0)
  // gives (100, 10). The rotations add up to 90 + 0. The turn goes through floating-point sine and
  // cosine, hence the tolerance.
  EXPECT_NEAR(wg->getModifyParams()->x, 100, 1e-9);
  EXPECT_NEAR(wg->getModifyParams()->y, 10, 1e-9);
  EXPECT_NEAR(wg->getModifyParams()->rotation, 90, 1e-9);
  EXPECT_EQ(links[1]->findPart("wg"), wg);
  // wb is a direct child of outer, so its owner is L1 and not the inner link.
  EXPECT_EQ(list.getBList().back()->getWorldObjectOwner(), links[0]);
}

TEST(PartLoading, ClearingEmptiesTheSameListsAndASecondClearFindsNothing) {
  WorldFixture f(mixedLevel(), mixedWorldObjects());
  f.world->loadLevel("level", 0, false);
  VektPartList& list = f.parts();
  // The address is kept to tell a list emptied in place from one swapped for a new list; code that
  // holds a reference from getBList() depends on the first.
  VektBodyList* bodies = &list.getBList();
  // One part of each sort is taken out before the clear, because the emptied lists can no longer
  // lead to them when isAlive() is asked.
  auto body = list.getBList().front();
  auto graphic = list.getGList().front();
  auto link = list.getGLList().front();
  f.world->clearLevel();
  EXPECT_EQ(&list.getBList(), bodies);
  EXPECT_TRUE(list.getBList().empty());
  EXPECT_TRUE(list.getGList().empty());
  EXPECT_TRUE(list.getGLList().empty());
  EXPECT_TRUE(list.getMList().empty());
  EXPECT_FALSE(body->isAlive());
  EXPECT_FALSE(graphic->isAlive());
  EXPECT_FALSE(link->isAlive());
  // The second clear meets empty lists and must pass without an error.
  f.world->clearLevel();
  EXPECT_FALSE(f.world->isRunning());
}

// Each record but the last is broken in its own way. Warnings come in record order and carry the
// record's index, so warnings[i] belongs to record i, and the good marker at the end shows that
// the loader carried on.
TEST(PartLoading, BrokenRecordsAreSkippedWithAWarningAndTheRestLoads) {
  Value noSaveData = record("PartMarker", "noSave", 0, 0, sd({}), {{0, 0}});
  noSaveData.remove("saveData");
  Value noPoints = record("PartJoint", "noPoints", 0, 0, sd({{"subtype", "PivotJoint"}}), {{0, 0}});
  // Removing one of the two arrays is enough; TPY is still there, yet the message names the pair.
  noPoints.remove("TPX");
  Value shortY = record("PartActivator", "shortY", 0, 0, sd({}), {{0, 0}, {1, 1}});
  // Leaves two x values against one y value, so the second point has no y.
  shortY.get("TPY").resize(1);
  Value badIndex = pivot("badIndex", "", "");
  // The second body now uses point 3 of a joint whose single point has index 0.
  badIndex.get("saveData").get("ddp").get(1).set(0, 3);
  Value noIds = record("PartKey", "", 0, 0, sd({}));
  WorldFixture f({noSaveData, noPoints, shortY, badIndex, record("PartCircle", "dot", 0, 0, sd({}), {{0, 0}}), noIds,
                  record("PartMarker", "ok", 0, 0, sd({}), {{0, 0}})});
  f.world->loadLevel("level", 0, false);
  EXPECT_EQ(ids(f.parts().getMList()), (std::vector<std::string>{"ok"}));
  EXPECT_TRUE(f.parts().getCList().empty());
  EXPECT_TRUE(f.parts().getAList().empty());
  EXPECT_TRUE(f.parts().getBList().empty());
  EXPECT_TRUE(f.parts().getKList().empty());
  const auto warnings = f.tracesStartingWith("Warning: part record");
  // Stops the test here if the count is off, since the lines below index up to warnings[5].
  ASSERT_EQ(warnings.size(), 6u);
  EXPECT_EQ(warnings[0], "Warning: part record 0 (PartMarker, UID = noSave) has no save data. Skipping it.");
  EXPECT_EQ(warnings[1],
            "Warning: part record 1 (PartJoint, UID = noPoints) has no \"TPX\" and \"TPY\" point arrays. Skipping it.");
  EXPECT_NE(warnings[2].find("different lengths"), std::string::npos);
  EXPECT_NE(warnings[3].find("names a point that it does not have"), std::string::npos);
  EXPECT_NE(warnings[4].find("fewer than 2 points"), std::string::npos);
  EXPECT_NE(warnings[5].find("must set uniqueID and modifyID"), std::string::npos);
}

// L makes a, toB inside it makes b, and toA inside b would make a again without end. The loader
// follows the chain of world objects it is in and refuses the link that closes the circle, while
// the other records of a and b still load.
TEST(PartLoading, AWorldObjectInsideItselfIsRefused) {
  WorldFixture f({group("PartGroupLink", "L", {}, sd({{"subtype", "a"}}))},
                 {worldObject("a", {group("PartGroupLink", "toB", {}, sd({{"subtype", "b"}})),
                                    record("PartMarker", "ma", 0, 0, sd({}), {{0, 0}})}),
                  worldObject("b", {group("PartGroupLink", "toA", {}, sd({{"subtype", "a"}})),
                                    record("PartMarker", "mb", 0, 0, sd({}), {{0, 0}})})});
  f.world->loadLevel("level", 0, false);
  EXPECT_EQ(ids(f.parts().getGLList()), (std::vector<std::string>{"L", "toB"}));
  // Contents load at the place of their link: toB comes before ma in a, so b's marker mb is listed
  // first.
  EXPECT_EQ(ids(f.parts().getMList()), (std::vector<std::string>{"mb", "ma"}));
  const auto warnings = f.tracesStartingWith("Warning: part record");
  ASSERT_EQ(warnings.size(), 1u);
  // The index 0 is toA's place among the records of b, not a count over the whole level.
  EXPECT_EQ(warnings[0],
            "Warning: part record 0 (PartGroupLink, UID = toA) instantiates world object a inside itself (a > b > a). "
            "Skipping it.");
}

// A comb: one outline that the engine takes as many convex pieces.
std::vector<rt::Point> comb(int teeth) {
  std::vector<rt::Point> points{{0, 0}, {teeth * 20.0, 0}};
  // The base runs left to right, so the teeth must run right to left to close the outline without
  // crossing it. Each round adds two peaks at height 30 and two notches at height 5. For one tooth
  // the outline is (0,0) (20,0) (15,30) (10,5) (5,30) (0,5).
  for (int t = teeth; t-- > 0;) {
    points.push_back({t * 20.0 + 15, 30});
    points.push_back({t * 20.0 + 10, 5});
    points.push_back({t * 20.0 + 5, 30});
    points.push_back({t * 20.0, 5});
  }
  return points;
}

// Adds up the main lists but not the load list, which the refusal cases check on their own.
size_t partCount(VektPartList& list) {
  return list.getBList().size() + list.getCList().size() + list.getMList().size() + list.getCMList().size() +
         list.getKList().size() + list.getCNList().size() + list.getAList().size() + list.getOList().size() +
         list.getEList().size() + list.getGList().size() + list.getGLList().size();
}

// Past any cap the whole level is refused, so that no record repeated by the
// thousand can make loading or the steps endless; at the cap it loads.
TEST(PartLoading, ALevelPastWhatALevelMayHoldIsRefusedWhole) {
  // Copies of a Value refer to the same record, so even 20000 entries cost little memory.
  auto repeated = [](size_t times, const Value& one) { return std::vector<Value>(times, one); };
  // Each marker has its own id, so it stands as a part of its own.
  auto markers = [](size_t n) {
    std::vector<Value> out;
    for (size_t i = 0; i < n; ++i) out.push_back(record("PartMarker", "m" + std::to_string(i), 0, 0, sd({}), {{0, 0}}));
    return out;
  };
  // Two bodies plus the joints stay far below 500 parts (253 for 251 joints), so the joint cap
  // alone decides these cases.
  auto joints = [](size_t n) {
    std::vector<Value> out{record("PartPoly", "A", 0, 0, sd({{"bodyType", "DYNAMIC"}}), square(5)),
                           record("PartPoly", "B", 20, 0, sd({{"bodyType", "DYNAMIC"}}), square(5))};
    for (size_t i = 0; i < n; ++i) out.push_back(pivot("j" + std::to_string(i), "A", "B"));
    return out;
  };
  // Only 200 records, so neither the part cap nor the record cap is in play. A comb of 16 has 32
  // peaks, and no convex piece can hold two of them because a notch lies between. That makes at
  // least 200 * 32 = 6400 pieces, well past 2500.
  auto combs = [](size_t n) {
    std::vector<Value> teeth;
    for (size_t i = 0; i < n; ++i) teeth.push_back(record("PartPoly", "c" + std::to_string(i), 0, 0, sd({}), comb(16)));
    return std::vector<Value>{group("PartGroup", "G", teeth, sd({{"bodyType", "DYNAMIC"}}))};
  };
  struct Case {
    const char* name;
    std::vector<Value> level;
    const char* refusal;  // null: it loads
  };
  // Each refused case names the cap it must hit. The repeated instance also passes 5000 records,
  // but its parts reach their cap long before. PartFoo makes no part at all, so there the record
  // count is what stops the loading.
  const Case cases[] = {
      {"parts at the cap", markers(500), nullptr},
      {"parts", markers(501), "more than 500 parts"},
      // Level 0's first record copied by the thousand, as one shared record.
      {"one instance repeated", repeated(20000, group("PartGroupLink", "L", {}, sd({{"subtype", "w"}}))),
       "more than 500 parts"},
      {"records that make nothing", repeated(5001, record("PartFoo", "F", 0, 0, sd({}))), "more than 5000 part records"},
      {"joints at the cap", joints(250), nullptr},
      {"joints", joints(251), "more than 250 joints"},
      {"shapes", combs(200), "more than 2500 shapes"},
  };
  for (const Case& c : cases) {
    // Adds the case name to any failure in this round of the loop.
    SCOPED_TRACE(c.name);
    // The world object w goes to all cases, though only the repeated instance refers to it.
    WorldFixture f(c.level, {worldObject("w", {record("PartPoly", "wb", 0, 0, sd({{"bodyType", "DYNAMIC"}}), square(5))})});
    f.world->loadLevel("level", 0, false);
    const auto warnings = f.tracesStartingWith("Warning: the level record holds");
    if (!c.refusal) {
      EXPECT_EQ(warnings.size(), 0u);
      EXPECT_GT(partCount(f.parts()), 0u);
      continue;
    }
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], std::string("Warning: the level record holds ") + c.refusal +
                               ", past what a level may hold. Loading no parts.");
    EXPECT_EQ(partCount(f.parts()), 0u);
    EXPECT_TRUE(f.parts().getLoadList().empty());
    // Only the world's own body and the finger's are in the space.
    EXPECT_EQ(f.world->getSpace().bodies().size(), 2u);
  }
}

// Spawning during play answers to its caller: an oversized world object throws an rt::Error that
// names it, where an oversized level only leaves a warning.
TEST(PartLoading, AWorldObjectPastWhatOneMayHoldIsNotSpawned) {
  std::vector<Value> many(501, record("PartMarker", "m", 0, 0, sd({}), {{0, 0}}));
  WorldFixture f({}, {worldObject("big", many)});
  f.world->loadLevel("level", 0, false);
  try {
    f.parts().loadWorldObject("big", 0, 0, 0);
    // ADD_FAILURE lets the test go on, so the load list is still checked if nothing was thrown.
    ADD_FAILURE() << "spawned";
  } catch (const rt::Error& e) {
    EXPECT_EQ(std::string(e.what()), "error: world object big holds more than 500 parts, past what one may hold");
  }
  // The refusal must leave no half-loaded parts waiting for a later step.
  EXPECT_TRUE(f.parts().getLoadList().empty());
}

TEST(PartLoading, AGroupInsideItselfIsSkipped) {
  Value g = group("PartGroup", "G", {record("PartPoly", "p", 0, 0, sd({}), square(10))}, sd({{"bodyType", "DYNAMIC"}}));
  // The pushed Value refers to g itself, so the group becomes its own second child. A loader that
  // simply went down into it would never return. The self-reference sits at index 1 after the
  // polygon, which is the index in the warning.
  g.get("partList").push(g);
  WorldFixture f({g, record("PartMarker", "after", 0, 0, sd({}), {{0, 0}})});
  f.world->loadLevel("level", 0, false);
  EXPECT_EQ(ids(f.parts().getBList()), (std::vector<std::string>{"G"}));
  EXPECT_EQ(ids(f.parts().getMList()), (std::vector<std::string>{"after"}));
  EXPECT_EQ(f.tracesStartingWith("Warning: part record"),
            (std::vector<std::string>{"Warning: part record 1 (PartGroup, UID = G) is a group inside itself. Skipping it."}));
  // The record holds itself, so its references would never run out; taking the tree apart breaks
  // the circle.
  codec::clearTree(g);
}

// The filter names what to leave out. Skipping the PartGroup also drops the marker inside it,
// while the other filters let that marker through.
TEST(PartLoading, TheHostFilterSkipsRecordsWithTheirContents) {
  WorldFixture f;
  auto level = std::make_shared<NestedPartList>();
  level->loadJSON(R"({"partList": []})");
  struct Case {
    const char* filter;
    std::vector<std::string> markers;
  };
  const Value records = Value::arrayOf(
      {group("PartGroup", "G", {record("PartMarker", "inGroup", 0, 0, sd({}), {{0, 0}})}),
       record("PartMarker", "named", 0, 0, sd({{"name", "n"}}), {{0, 0}}),
       record("PartMarker", "grouped", 0, 0, sd({{"groupName", "gn"}}), {{0, 0}}),
       record("PartMarker", "typed", 0, 0, sd({{"subtype", "st"}}), {{0, 0}})});
  // One matching key is enough to skip a record. In the second case named matches by name alone
  // and typed by subtype alone, and both go, leaving inGroup and grouped.
  for (const Case& c : std::vector<Case>{{R"({"type": ["PartGroup"]})", {"named", "grouped", "typed"}},
                                         {R"({"name": ["n"], "subtype": ["st"]})", {"inGroup", "grouped"}},
                                         {R"({"groupName": ["gn"]})", {"inGroup", "named", "typed"}}}) {
    level->getRoot().set("partList", records);
    auto info = std::make_shared<VektExternalInfo>();
    // NestedPartList serves here as a JSON reader; its root becomes the Filter entry of the host's
    // info.
    NestedPartList filter;
    filter.loadJSON(c.filter);
    info->data.set("Filter", filter.getRoot());
    VektPartList list;
    // No world stands behind this list, and loadParts() by itself fills just the load list, so the
    // markers are read from there.
    list.setObjects(level, f.gsf->getWorldPartList(0), nullptr, nullptr, nullptr, nullptr, info);
    list.loadParts();
    EXPECT_EQ(ids(list.getLoadList().MList), c.markers) << c.filter;
    list.destroy();
  }
}

}  // namespace

namespace {

TEST(PartLoading, AShapeRecordOfABodyAlreadyLoadedIsKeptOrReplacedByItsModifyId) {
  Value first = record("PartPoly", "S", 0, 0, sd({{"bodyType", "DYNAMIC"}}), square(10));
  Value same = record("PartPoly", "S", 0, 0, sd({{"bodyType", "DYNAMIC"}}), square(10));
  Value changed = record("PartPoly", "S", 0, 0, sd({{"bodyType", "DYNAMIC"}}), square(20));
  // record() derived the modify id from the uid, so the first two records agree in both ids; this
  // one keeps the uid and differs in the modify id.
  changed.set("MID", "other");
  // A square of half side 10 is 20 wide and one of 20 is 40 wide, so the width tells which record
  // the body ended up with. The shape count of 1 rules out that the second was added beside the
  // first.
  for (const auto& [second, side] : std::vector<std::pair<Value, double>>{{same, 20}, {changed, 40}}) {
    WorldFixture f({first, second});
    f.world->loadLevel("level", 0, false);
    ASSERT_EQ(f.parts().getBList().size(), 1u);
    auto& shapes = f.parts().getBList().front()->getPartList();
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_NEAR(f.parts().getBList().front()->getBody()->bounds().width(), side, 1e-6);
  }
}

TEST(PartLoading, PathsReachIntoNestedInstancesFromTheMainLists) {
  WorldFixture f(mixedLevel(), mixedWorldObjects());
  f.world->loadLevel("level", 0, false);
  VektPartList& list = f.parts();
  // Walks L1, then L2 inside it, then wg inside that, and must return the very object the main
  // graphic list holds.
  const auto found = list.findPartByIDListRecursive({"L1", "L2", "wg"}, list.getBList(), list.getGLList());
  EXPECT_EQ(found, list.getGList().back());
  EXPECT_EQ(list.findPartByIDListRecursive({"P"}, list.getBList(), list.getGLList()), list.getBList()[1]);
  // Any instance may start a path, nested ones too; each id names a direct child.
  EXPECT_EQ(list.findPartByIDListRecursive({"L2", "wg"}, list.getBList(), list.getGLList()), found);
  // wg belongs to L2, so a path that leaves L2 out finds nothing and gives null, not an error.
  EXPECT_EQ(list.findPartByIDListRecursive({"L1", "wg"}, list.getBList(), list.getGLList()), nullptr);
}

// Materials are objects that shapes point to, so a rebuilt mirror leaves loaded shapes with the
// old ones until a frame hands them the new object of the same name.
TEST(PartFrames, RebuiltMaterialsReachTheBodiesInTheNextFrame) {
  WorldFixture f({record("PartPoly", "R", 0, 0, sd({{"bodyType", "DYNAMIC"}, {"materialName", "rubber"}}), square(10))});
  f.world->enable();
  f.world->loadLevel("level", 0, false);
  // The same shape is looked at before and after the update, which shows that its material is
  // swapped in place.
  const auto& shape = f.parts().getBList().front()->getPartList().front().shapeList.front();
  const auto loaded = f.world->getMaterialMirror().getVektMaterialByName("rubber");
  EXPECT_EQ(shape->material(), loaded);
  // A save that adds a material rebuilds the mirror: new objects for all.
  f.gsf->getMaterialList()->createNewMaterial("extra");
  f.gsf->getMaterialList()->setSaved();
  // One frame must be enough to bring the new materials to the shapes.
  f.world->update();
  const auto rebuilt = f.world->getMaterialMirror().getVektMaterialByName("rubber");
  EXPECT_NE(rebuilt, loaded);
  EXPECT_EQ(shape->material(), rebuilt);
}

}  // namespace

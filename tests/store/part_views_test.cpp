/*
 * Checks two record lists built on the data pool, one for parts and one for materials. A part is a
 * record in an array under "partList", made from caller-chosen keys, save data and optional
 * points; a group is a record with a "partList" of its own. Adding or going to a group moves the
 * cursor into its list, and later calls act there until returnFromCurrentGroup. Reads by index put
 * the cursor back, even when they fail part-way.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/error.h"
#include "runtime/trace.h"
#include "store/NestedMaterialList.h"
#include "store/NestedPartList.h"
#include "test_util.h"

namespace {

using codec::Value;

// Keys and values are parallel lists: the value at position i belongs to the key at position i,
// and lists of different length are refused.
const std::vector<std::string> kKeys = {"type", "UID"};

// The default save data is built anew on each call, so parts added without any do not share one
// record.
void addPart(NestedPartList& list, const std::string& type, const std::string& uid, Value saveData = Value::object()) {
  list.addPartRegular(kKeys, {Value(type), Value(uid)}, saveData);
}

TEST(NestedPartList, NewListIsEmpty) {
  NestedPartList list;
  EXPECT_EQ(list.getPartCount(), 0);
  EXPECT_TRUE(codec::deepEquals(list.getRoot(), Value::object({{"partList", Value::array()}})));
  // The array exists from the start but has no last element that could be entered.
  EXPECT_EQ(errorOf([&] { list.gotoLastCreatedPart(); }), "property is not array or object");
}

TEST(NestedPartList, ReadsRecordsByIndex) {
  rt::TraceCapture trace;
  NestedPartList list;
  addPart(list, "PartPoly", "a");
  addPart(list, "PartCircle", "b");
  // The type lookup falls back to the last record, whereas getPartValues refuses the same index.
  EXPECT_EQ(list.getPartType(5), "PartCircle");  // past the end: the last record
  EXPECT_THROW(list.getPartValues(kKeys, 5), rt::Error);

  // Results follow the order of the requested keys. The missing "depth" gives undefined and one
  // trace line instead of an error, so the later keys are still read.
  auto values = list.getPartValues({"UID", "depth", "type"}, 0);
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0].toText(), "a");
  EXPECT_TRUE(values[1].isUndefined());
  EXPECT_EQ(values[2].toText(), "PartPoly");
  EXPECT_EQ(trace.lines(),
            (std::vector<std::string>{"Warning: property - depth does not exist. Using - undefined instead."}));
  EXPECT_EQ(list.getPartCount(), 2);  // the cursor is back on the list
}

TEST(NestedPartList, GroupsNestTheirOwnList) {
  NestedPartList list;
  addPart(list, "PartPoly", "a");
  // The cursor is inside the new group afterwards, so the next part is stored there: the count is
  // 1 inside and 2 after returning.
  list.addPartGroup(kKeys, {Value("PartGroup"), Value("g")}, Value::object({{"subtype", "tree"}}));
  addPart(list, "PartPoly", "inside");
  EXPECT_EQ(list.getPartCount(), 1);
  list.returnFromCurrentGroup();
  EXPECT_EQ(list.getPartCount(), 2);

  list.gotoPartList();
  // The plain part took index 0, so the group is at 1.
  list.gotoGroup(1);
  EXPECT_EQ(list.getPartType(0), "PartPoly");
  list.returnFromCurrentGroup();
  EXPECT_THROW(list.gotoGroup(0), rt::Error);  // a record without "partList"
}

TEST(NestedPartList, PointsAreWrittenAndReadInOrder) {
  NestedPartList list;
  // Points are split into parallel number arrays, PX and PY for the first set and TPX and TPY for
  // the transformed one. Point 1 of P, (3, 4), becomes PX[1] = 3 and PY[1] = 4.
  NestedPartList::Points P = {{1, 2}, {3, 4}, {5, 6}};
  NestedPartList::Points TP = {{10, 20}, {30, 40}, {50, 60}};
  list.addPartRegular(kKeys, {Value("PartPoly"), Value("p")}, Value::object(), P, TP);
  Value record = list.getRoot().get("partList").get(0);
  for (const char* key : {"PX", "PY", "TPX", "TPY"}) EXPECT_EQ(record.get(key).size(), 3u) << key;
  auto transformed = list.getPartPoints(0, true);
  ASSERT_EQ(transformed.size(), 3u);
  EXPECT_EQ(transformed[2].x, 50);
  EXPECT_EQ(transformed[2].y, 60);
  EXPECT_EQ(list.getPartPoints(0)[1].x, 3);

  // This part is added without points, so there is nothing to build them from and the read throws.
  addPart(list, "PartGroup", "no points");
  EXPECT_THROW(list.getPartPoints(1), rt::Error);
}

TEST(NestedPartList, AppendErrorsAppendNothing) {
  NestedPartList list;
  EXPECT_THROW(list.addPartRegular(kKeys, {Value("PartPoly")}, Value::object()), rt::Error);
  NestedPartList::Points P = {{1, 2}};
  // Points need a transformed set of the same length: leaving it out fails, and so does one point
  // against none.
  EXPECT_THROW(list.addPartRegular(kKeys, {Value("a"), Value("b")}, Value::object(), P), rt::Error);
  EXPECT_THROW(list.addPartRegular(kKeys, {Value("a"), Value("b")}, Value::object(), P, NestedPartList::Points{}),
               rt::Error);
  // The checks run before anything is appended, so no half-written record remains.
  EXPECT_EQ(list.getPartCount(), 0);
}

TEST(NestedPartList, SaveDataIsCopiedInAndReferencedOut) {
  NestedPartList list;
  Value mine = Value::object({{"speed", 1}});
  addPart(list, "PartPoly", "a", mine);
  // The part holds its own copy, so this change to the caller's record does not reach it and the
  // stored speed stays 1.
  mine.set("speed", 2);
  Value ref = list.getPartSaveDataReference(0);
  EXPECT_EQ(ref.get("speed").toNumber(), 1);

  Value copy = list.getPartSaveDataCopy(0);
  copy.set("speed", 3);
  EXPECT_EQ(list.getPartSaveDataReference(0).get("speed").toNumber(), 1);
  // The reference is the stored record itself, so the 4 is seen by the next read, unlike the 3
  // written to the copy above.
  ref.set("speed", 4);
  EXPECT_EQ(list.getPartSaveDataReference(0).get("speed").toNumber(), 4);
}

// Save data that holds itself is copied in as a cycle, and the list
// releases its copy when it is cleared or dropped (the sanitizer build's
// leak check fails this test otherwise).
TEST(NestedPartList, ACyclicSaveDataCopyIsReleasedWithTheList) {
  Value mine = Value::object();
  mine.set("self", mine);
  // The first pass clears the list explicitly, the second leaves the release to its destructor.
  for (bool cleared : {true, false}) {
    NestedPartList list;
    addPart(list, "PartPoly", "a", mine);
    Value ref = list.getPartSaveDataReference(0);
    // The cycle has to close inside the copy: its "self" leads back to the copy and not to the
    // caller's record.
    ASSERT_TRUE(ref.get("self").sameObject(ref));
    EXPECT_FALSE(ref.sameObject(mine));
    if (cleared) list.clear();
  }
  // The caller's record still holds itself, so its cycle has to be broken here as well.
  codec::clearTree(mine);
}

TEST(NestedPartList, SearchBySaveData) {
  NestedPartList list;
  list.addPartGroup(kKeys, {Value("PartGroup"), Value("g1")}, Value::object({{"subtype", "car"}, {"n", 7}}));
  addPart(list, "PartPoly", "in first");
  list.returnFromCurrentGroup();
  list.addPartGroup(kKeys, {Value("PartGroup"), Value("g2")}, Value::object({{"subtype", "car"}}));
  addPart(list, "PartPoly", "in second");
  list.returnFromCurrentGroup();

  // Both groups carry "car"; the one with the lowest index wins. No match gives -1.
  EXPECT_EQ(list.getGroupIndexBySaveDataProperty("subtype", "car"), 0);
  EXPECT_EQ(list.getGroupIndexBySaveDataProperty("n", "7"), 0);  // loose equality
  EXPECT_EQ(list.getGroupIndexBySaveDataProperty("subtype", "boat"), -1);
  EXPECT_FALSE(list.gotoGroupBySaveDataProperty("subtype", "boat"));
  // A search without a match does not move the cursor, so the outer list with its 2 groups is
  // still current.
  EXPECT_EQ(list.getPartCount(), 2);

  ASSERT_TRUE(list.gotoGroupBySaveDataProperty("subtype", "car"));
  EXPECT_EQ(list.getPartValues({"UID"}, 0)[0].toText(), "in first");
  list.returnFromCurrentGroup();
  EXPECT_EQ(list.getPartCount(), 2);
}

// A read that fails part-way leaves the cursor where it stood, so the next
// read does not start inside the record that failed.
TEST(NestedPartList, AFailedReadLeavesTheCursorWhereItWas) {
  NestedPartList list;
  list.gotoPartList();
  // Built with the plain pool calls, so the record has a type but neither points nor a nested
  // list.
  list.createObject("", true);
  list.createValue(codec::Value("PartPoly"), "type");
  list.returnFrom();
  list.gotoPartList();
  // Identity is compared rather than content, because another container with equal content would
  // still be the wrong place.
  const codec::Value before = list.getCurrentObject();
  EXPECT_THROW(list.getPartPoints(0), rt::Error);  // no "PX"
  EXPECT_EQ(list.getCurrentObject().identity(), before.identity());
  EXPECT_THROW(list.gotoGroup(0), rt::Error);  // no "partList"
  EXPECT_EQ(list.getCurrentObject().identity(), before.identity());
  EXPECT_EQ(list.getPartType(0), "PartPoly");
}

TEST(NestedPartList, ClearEmptiesTheListInPlace) {
  NestedPartList list;
  addPart(list, "PartPoly", "a");
  // clear empties this very array instead of putting a new one in its place, so a handle held
  // earlier also sees the part added afterwards.
  Value held = list.getRoot().get("partList");
  list.clear();
  EXPECT_EQ(held.size(), 0u);
  addPart(list, "PartPoly", "b");
  EXPECT_EQ(held.size(), 1u);
}

TEST(NestedMaterialList, RecordsAndTheirErrors) {
  NestedMaterialList list;
  const std::vector<std::string> keys = {"name", "density"};
  list.addMaterial(keys, {Value("old"), Value(1)});
  // The "old" record must be gone, so that "steel" gets index 0.
  list.clear();
  list.addMaterial(keys, {Value("steel"), Value(7.8)});
  EXPECT_EQ(list.getMaterialCount(), 1);
  auto values = list.getMaterialValues(keys, 0);
  EXPECT_EQ(values[0].toText(), "steel");
  EXPECT_EQ(values[1].toNumber(), 7.8);

  EXPECT_THROW(list.addMaterial(keys, {Value("x")}), rt::Error);
  EXPECT_THROW(list.getMaterialValues(keys, 3), rt::Error);
  // Unlike the part list, which hands back undefined with a warning, a material record treats a
  // missing key as an error.
  EXPECT_EQ(errorOf([&] { list.getMaterialValues({"name", "elasticity"}, 0); }), "value or property does not exist");
}

}  // namespace

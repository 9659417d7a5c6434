/*
 * Checks how lists of named pools are filled from embedded tables, and how start poses are read
 * from such a pool. A list item called "Level0Parts" looks for the entry "Embed_Level0Parts_Data"
 * and decodes it into the pool it already owns, either at once or as a job in a queue. Decoding
 * uses up the table entry, so a second load from the same table throws. Pose lookups search the
 * "InitData" array and ignore records without finite numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "codec/zlib.h"
#include "runtime/trace.h"
#include "store/EmbedTables.h"
#include "store/FunctionProcessor.h"
#include "store/NestedMaterialList.h"
#include "store/NestedPartList.h"
#include "store/SaveFileList.h"
#include "store/StartPoses.h"
#include "test_util.h"

namespace {

using codec::Value;

// The UID tells the tests which table entry ended up in which pool.
Value partFile(const std::string& uid) {
  return Value::object({{"partList", Value::array({Value::object({{"UID", uid}})})}});
}

// Builds a new table per call, because loading consumes its entries. It has entries for levels 0
// and 1 only.
EmbedTable fixtureTable() {
  return EmbedTable("Fixture", {{"Embed_Level0Parts_Data", codec::encodeBlob(partFile("zero"))},
                                {"Embed_Level1Parts_Data", codec::encodeBlob(partFile("one"))}});
}

TEST(SaveFileList, NamesAndPoolKinds) {
  SaveFileList list;
  list.createList("Level", "Parts", 0);
  EXPECT_TRUE(list.I.empty());
  // Each call appends to the list and numbers its items from 0 again, so a name can occur twice:
  // "Level0Init" is both the first and the last item here.
  list.createList("Level", "Init", 2, poolKind<NestedDataPool>());
  list.createList("MaterialList", "", 1, poolKind<NestedMaterialList>());
  list.createList();
  list.createList("Level", "Init", 1);
  std::vector<std::string> names;
  for (const auto& item : list.I) names.push_back(item->getName());
  EXPECT_EQ(names, (std::vector<std::string>{"Level0Init", "Level1Init", "MaterialList0", "Level0Parts", "Level0Init"}));
  EXPECT_EQ(list.getItemData(), list.I[0]->getDataPool());
  // The kind passed to createList decides the pool type; item 3 was created without one and is a
  // NestedPartList.
  EXPECT_EQ(std::dynamic_pointer_cast<NestedPartList>(list.getItemData(0)), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<NestedMaterialList>(list.getItemData(2)), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<NestedPartList>(list.getItemData(3)), nullptr);
  EXPECT_EQ(errorOf([&] { list.getItemData(5); }), "index 5 is out of range");
  EXPECT_EQ(errorOf([&] { list.getItemName(-1); }), "index -1 is out of range");
}

TEST(SaveFileList, LoadsFromATableAtOnceIntoThePoolsHeldBefore) {
  EmbedTable table = fixtureTable();
  SaveFileList list;
  list.createList("Level", "Parts", 2);
  // The static cast relies on that default kind. The pool is fetched before loading to show that
  // it is filled in place and not replaced.
  auto pool = std::static_pointer_cast<NestedPartList>(list.getItemData(1));
  list.loadEmbed(table);
  EXPECT_TRUE(list.isItemLoaded(0));
  EXPECT_EQ(pool, list.getItemData(1));
  // Loading does not move the cursor, so it has to be put on the new list before reading.
  pool->gotoPartList();
  EXPECT_EQ(pool->getPartValues({"UID"}, 0)[0].toText(), "one");
  // The entry was consumed: it now holds the decompressed stream.
  EXPECT_THROW(list.loadEmbed(table), rt::Error);
}

TEST(SaveFileList, QueuedLoadsRunOneJobPerItem) {
  EmbedTable table = fixtureTable();
  SaveFileList list;
  list.createList("Level", "Parts", 2);
  int64_t now = 0;
  // The fake clock advances by 40 whenever it is read, more than the 30 given to the processor, so
  // one update runs one job. The variable is captured by reference and has to outlive the queue.
  FunctionProcessor queue(30, [&] { return now += 40; });
  list.loadEmbed(table, &queue);
  EXPECT_EQ(queue.getTotalCount(), 2);
  EXPECT_FALSE(list.isItemLoaded(0));
  rt::TraceCapture trace;
  queue.update();
  EXPECT_TRUE(list.isItemLoaded(0));
  EXPECT_FALSE(list.isItemLoaded(1));
  queue.update();
  EXPECT_TRUE(list.isItemLoaded(1));
}

TEST(SaveFileList, AMissingEntryNamesItselfAndTheTable) {
  EmbedTable table = fixtureTable();
  SaveFileList list;
  // Three items against two table entries leave item 2 without data.
  list.createList("Level", "Parts", 3);
  auto pool = list.getItemData(2);
  Value before = pool->getRoot();
  EXPECT_EQ(errorOf([&] { list.I[2]->loadEmbed(table); }), "Embed_Level2Parts_Data does not exist at [class Fixture]");
  // The missing entry is noticed before the pool is touched: the root is still the same object,
  // not merely an equal one.
  EXPECT_TRUE(pool->getRoot().sameObject(before));
  EXPECT_FALSE(list.isItemLoaded(2));
}

TEST(EmbedTables, HoldEveryNameTheListsAskForAndEachDecodes) {
  struct Case {
    EmbedTable& table;
    std::vector<std::string> items;
    const char* rootKey;
  };
  // With 64 levels, the first table needs 64 + 2 = 66 entries and the second 64.
  std::vector<std::string> store = {"MaterialList0", "WorldObject0Parts"}, init;
  for (int i = 0; i < 64; ++i) {
    store.push_back("Level" + std::to_string(i) + "Parts");
    init.push_back("Level" + std::to_string(i) + "Init");
  }
  const Case cases[] = {{EmbedFiles::table(), store, nullptr},
                        {EmbedLevelCompletionData::table(), init, "InitData"}};
  for (const auto& c : cases) {
    // Equal counts, together with finding each name below, mean that the table holds no further
    // entries.
    EXPECT_EQ(c.table.getMemberNames().size(), c.items.size());
    for (const auto& item : c.items) {
      SCOPED_TRACE(item);
      codec::Bytes* entry = c.table.getMember("Embed_" + item + "_Data");
      ASSERT_NE(entry, nullptr);
      // A copy, so that the tables stay undecoded for the other tests.
      Value root = codec::decodeBlob(*entry);
      // The first table mixes two kinds of tree, so its root key is chosen by item name; the
      // second has one key throughout.
      const char* key = c.rootKey ? c.rootKey : (item == "MaterialList0" ? "materialList" : "partList");
      EXPECT_TRUE(root.get(key).isArray());
    }
  }
}

TEST(StartPoses, TheFirstRecordOfAPartDecidesAndBadOnesAreIgnored) {
  NestedDataPool pool;
  pool.createArray("InitData", true);
  // An undefined argument leaves the field out, while null is stored as a value. That is the
  // difference between "noX" and "nullY".
  auto add = [&](Value uid, Value x, Value y, Value r) {
    Value record = Value::object({{"uid", uid}});
    if (!x.isUndefined()) record.set("x", x);
    if (!y.isUndefined()) record.set("y", y);
    if (!r.isUndefined()) record.set("r", r);
    pool.createValue(record);
  };
  add("a", 1, 2, 0.5);
  // A second record for "a", which must never win: the pose has to be 1, 2, 0.5 and not the nines.
  add("a", 9, 9, 9);
  add("noX", Value(), 2, 0.5);
  add("nullY", 1, nullptr, 0.5);
  add("nanR", 1, 2, std::nan(""));
  // The text "1" is not converted to a number, so this record counts as bad.
  add("text", "1", 2, 0.5);
  add("inf", 1, 2, HUGE_VAL);
  Value cursor = pool.getCurrentObject();

  rt::TraceCapture trace;
  auto a = findStartPose(pool, "a");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->x, 1);
  EXPECT_EQ(a->y, 2);
  EXPECT_EQ(a->r, 0.5);
  EXPECT_FALSE(findStartPose(pool, "unknown"));
  // An unknown part is an ordinary answer and stays silent; only a record that exists but cannot
  // be used is reported, once per lookup.
  EXPECT_TRUE(trace.lines().empty());
  for (const char* bad : {"noX", "nullY", "nanR", "text", "inf"}) {
    SCOPED_TRACE(bad);
    trace.clear();
    EXPECT_FALSE(findStartPose(pool, bad));
    EXPECT_EQ(trace.lines(),
              (std::vector<std::string>{std::string("warning: start pose of ") + bad +
                                        " has no finite x, y and r at MorvaneWorld"}));
  }
  // The lookups find the array without moving the cursor, which is still inside "InitData".
  EXPECT_TRUE(pool.getCurrentObject().sameObject(cursor));
  EXPECT_TRUE(hasStartPoses(pool));
  // A pool without "InitData" simply has no poses; neither call throws.
  EXPECT_FALSE(hasStartPoses(NestedDataPool()));
  EXPECT_FALSE(findStartPose(NestedDataPool(), "a"));
}

}  // namespace

/*
 * Covers saving a pool to a named record and loading it back, with storage held in memory. A load
 * call opens the record and the pool keeps it for later saves and clears, even when it held no
 * tree or a damaged one. Trees are stored as JSON text in "jsonString" or as a blob in
 * "byteArray". A completed save raises the counter, which starts at -1, and by default also puts a
 * new stamp into the tree's "saveID" field.
 */
#include <gtest/gtest.h>

#include <string>

#include "codec/json.h"
#include "codec/stored_record.h"
#include "codec/zlib.h"
#include "store/NestedDataPool.h"
#include "test_util.h"

namespace {

using codec::Value;

TEST(PoolStorage, SavingWithoutAnOpenRecordIsRefused) {
  MemoryStorage storage;
  NestedDataPool pool;
  for (bool json : {true, false}) {
    // Runs both kinds of save. The refusal comes before any change, so neither the counter nor the
    // stamp moves.
    EXPECT_EQ(errorOf([&] { json ? pool.saveSharedObjectJSON() : pool.saveSharedObjectByteArray(); }),
              "StoredRecord is not loaded");
  }
  EXPECT_EQ(errorOf([&] { pool.clearSharedObject(); }), "StoredRecord is not loaded");
  EXPECT_EQ(pool.getSaveID(), -1);
  EXPECT_EQ(pool.getUniqueSaveID(), "");
  EXPECT_TRUE(storage.store->records.empty());
}

TEST(PoolStorage, AnEmptyRecordLoadsNothingButStaysOpenForSaving) {
  MemoryStorage storage;
  // The "/" scope is the one that the load below selects with false.
  codec::StoredRecord::open("MorvanisSave", "/")->set("jsonString", Value(""));
  NestedDataPool pool;
  pool.createValue(-1, "latestCompletedLevel");
  EXPECT_FALSE(pool.loadSharedObjectJSON("MorvanisSave", false));
  // A load that finds no tree returns false and keeps what the pool already held, so defaults can
  // be set beforehand.
  EXPECT_EQ(pool.getRoot().get("latestCompletedLevel").toNumber(), -1);
  pool.saveSharedObjectJSON();
  EXPECT_EQ(pool.getSaveID(), 0);
  std::string stamp = pool.getUniqueSaveID();
  EXPECT_FALSE(stamp.empty());

  storage.restart();
  Value stored = codec::parseJson(codec::StoredRecord::open("MorvanisSave", "/")->get("jsonString").asString());
  // The stamp goes into the tree before it is written, so the stored text carries the same one the
  // pool reports.
  EXPECT_EQ(stored.get("saveID").toText(), stamp);
  EXPECT_EQ(stored.get("latestCompletedLevel").toNumber(), -1);
  // The default scope is another record.
  EXPECT_FALSE(codec::StoredRecord::open("MorvanisSave")->has("jsonString"));
}

TEST(PoolStorage, StampsChangeOnlyWithUniqueSaves) {
  MemoryStorage storage;
  NestedDataPool pool;
  // Nothing is stored yet; the call is needed because it opens the record that the saves write to.
  pool.loadSharedObjectByteArray("Item");
  pool.saveSharedObjectByteArray();
  std::string first = pool.getUniqueSaveID();
  pool.saveSharedObjectByteArray();
  std::string second = pool.getUniqueSaveID();
  // Passing false keeps the current stamp, but the save still counts: three saves take the counter
  // from -1 to 2.
  pool.saveSharedObjectByteArray(false);
  EXPECT_NE(first, second);
  EXPECT_EQ(pool.getUniqueSaveID(), second);
  EXPECT_EQ(pool.getSaveID(), 2);
}

TEST(PoolStorage, AStoredBlobLoadsAgainAndAgain) {
  MemoryStorage storage;
  {
    NestedDataPool writer;
    writer.loadSharedObjectByteArray("Level3Parts");
    // The cursor stays inside this array during the save, yet the whole tree is written, starting
    // at the root.
    writer.createArray("partList", true);
    writer.createValue(Value::object({{"UID", "a"}}));
    writer.saveSharedObjectByteArray(false);
  }
  storage.restart();
  NestedDataPool pool;
  // Decoding changes its buffer, so the load must not hand over the stored bytes themselves; if it
  // did, the second pass would fail to inflate them.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(pool.loadSharedObjectByteArray("Level3Parts"));
    EXPECT_EQ(pool.getRoot().get("partList").get(0).get("UID").toText(), "a");
  }
  // Loading does not touch the counter, and the writer's saves were counted in its own pool only.
  EXPECT_EQ(pool.getSaveID(), -1);
}

TEST(PoolStorage, ADamagedStoredTreeLeavesTheTreeInPlace) {
  MemoryStorage storage;
  auto record = codec::StoredRecord::open("MorvanisSave", "/");
  record->set("jsonString", Value("{\"latestCompletedLevel\":4, broken"));
  // Both fields are damaged in one record, because each kind of load reads only its own.
  record->setBytes("byteArray", codec::Bytes{1, 2, 3});
  NestedDataPool pool;
  pool.createValue(7, "latestCompletedLevel");
  EXPECT_THROW(pool.loadSharedObjectJSON("MorvanisSave", false), rt::Error);
  EXPECT_THROW(pool.loadSharedObjectByteArray("MorvanisSave", false), rt::Error);
  EXPECT_EQ(pool.getRoot().get("latestCompletedLevel").toNumber(), 7);
  // The record is open all the same, so the caller can write a good one.
  pool.saveSharedObjectJSON();
  // The handle opened at the start sees the pool's write, so both work on the same record.
  EXPECT_EQ(codec::parseJson(record->get("jsonString").asString()).get("latestCompletedLevel").toNumber(), 7);
}

// Damage inside a record whose framing is sound (text that does not parse,
// a blob that does not inflate) is kept aside before any save can write
// over it, and the pool's tree stays as it was.
TEST(PoolStorage, DamageBelowTheFramingIsKeptAside) {
  // Each case pairs a function that plants the damage with the load that reads the same field. The
  // deeply nested text opens 100000 arrays, and the parser has to answer with an error like the
  // others.
  struct Case {
    const char* what;
    void (*store)(codec::StoredRecord&);
    bool (*load)(NestedDataPool&);
  } cases[] = {
      {"JSON that does not parse", [](codec::StoredRecord& r) { r.set("jsonString", Value("{\"a\":[1,")); },
       [](NestedDataPool& p) { return p.loadSharedObjectJSON("Rec", false); }},
      {"JSON nested too deep",
       [](codec::StoredRecord& r) { r.set("jsonString", Value(std::string(100000, '[') + std::string(100000, ']'))); },
       [](NestedDataPool& p) { return p.loadSharedObjectJSON("Rec", false); }},
      {"a blob that does not inflate", [](codec::StoredRecord& r) { r.setBytes("byteArray", codec::Bytes{0x78, 0x9C, 1, 2}); },
       [](NestedDataPool& p) { return p.loadSharedObjectByteArray("Rec", false); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryStorage storage;
    auto record = codec::StoredRecord::open("Rec", "/");
    c.store(*record);
    // The damaged record must reach the store first, so that its stored form can be compared with
    // the copy set aside.
    record->flush();
    const auto stored = storage.store->records.at({"/", "Rec"});
    NestedDataPool pool;
    pool.createValue(7, "kept");
    EXPECT_THROW(c.load(pool), rt::Error);
    EXPECT_EQ(pool.getRoot().get("kept").toNumber(), 7);
    // The failed load itself makes the copy, in the same scope under a numbered name, and it
    // equals the whole original record.
    EXPECT_EQ(storage.store->records.at({"/", "Rec.damaged.1"}), stored);
    pool.saveSharedObjectJSON();  // the next save writes over nothing that was kept
    EXPECT_EQ(storage.store->records.at({"/", "Rec.damaged.1"}), stored);
  }
}

// A pool holding a cycle (AMF3 keeps references) releases it when it goes;
// the sanitizer build's leak check fails this test otherwise.
TEST(PoolStorage, ACyclicTreeIsReleasedWithItsPool) {
  Value self = Value::object();
  self.set("self", self);
  // The blob is encoded while the cycle exists; after that the local record can be cleared, and
  // the pool builds its own cycle from the bytes.
  codec::Bytes blob = codec::encodeBlob(Value::object({{"root", self}}));
  codec::clearTree(self);
  NestedDataPool pool;
  pool.loadByteArray(blob);
  Value root = pool.getRoot().get("root");
  EXPECT_TRUE(root.get("self").isObject());
}

TEST(PoolStorage, AFailedFlushDoesNotCountAsASave) {
  MemoryStorage storage;
  NestedDataPool pool;
  pool.loadSharedObjectJSON("MorvanisSave", false);
  // Set after the load, so the failure hits the save.
  storage.store->failWrites = true;
  EXPECT_THROW(pool.saveSharedObjectJSON(), rt::Error);
  // The counter rises only after the write has succeeded.
  EXPECT_EQ(pool.getSaveID(), -1);
}

TEST(PoolStorage, ClearRemovesEveryField) {
  MemoryStorage storage;
  NestedDataPool pool;
  pool.loadSharedObjectJSON("Rec");
  // One save of each kind fills both fields, so clearing has to remove more than the kind saved
  // last.
  pool.saveSharedObjectJSON();
  pool.saveSharedObjectByteArray();
  pool.clearSharedObject();
  storage.restart();
  EXPECT_TRUE(codec::StoredRecord::open("Rec")->fieldNames().empty());
}

}  // namespace

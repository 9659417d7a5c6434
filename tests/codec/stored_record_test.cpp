/*
 * Exercises stored records from open through flush to the next open, mostly against an in-memory
 * store whose failures the tests switch on, and once against real files. Open records are shared
 * per name and scope, so reopen first closes them all and thereby shows what really reached the
 * store. The damage tests plant edited bytes straight into the store or hand them to deserialize.
 * The two differ: open salvages the fields it can and warns, while deserialize refuses the whole
 * input.
 */
#include "codec/stored_record.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>

#include <zlib.h>

#include "codec/json.h"
#include "runtime/error.h"
#include "runtime/storage.h"
#include "runtime/trace.h"
#include "support/memory_record_store.h"

using codec::StoredRecord;
using codec::Value;

namespace {

class StoredRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A new store for each test, so switches such as failWrites do not carry over. The closing
    // call drops records that were opened against an earlier store.
    store = std::make_shared<MemoryStore>();
    rt::setRecordStore(store);
    rt::setProgramStoragePath("/morvanis");
    StoredRecord::closeAll();
  }
  void TearDown() override {
    // Records are closed while their store is still set.
    StoredRecord::closeAll();
    rt::setRecordStore(nullptr);
    rt::setProgramStoragePath("");
  }
  // What the next run of the program would see.
  std::shared_ptr<StoredRecord> reopen(std::string_view name, std::string_view path = {}) {
    // Closing does not save: changes that were not flushed are gone after this. Pointers a test
    // still holds stay valid but are no longer the open record.
    StoredRecord::closeAll();
    return StoredRecord::open(name, path);
  }
  std::shared_ptr<MemoryStore> store;
};

TEST_F(StoredRecordTest, FieldsSurviveAFlushAndARestart) {
  auto rec = StoredRecord::open("MorvanisSave", "/");
  EXPECT_FALSE(rec->has("jsonString"));
  EXPECT_TRUE(rec->get("jsonString").isUndefined());
  rec->set("jsonString", "{\"latestCompletedLevel\":3}");
  rec->setBytes("byteArray", {1, 2, 3, 0, 255});
  rec->set("tree", Value::object({{"a", Value::array({1, 2.5, "x", nullptr})}}));
  rec->flush();

  auto again = reopen("MorvanisSave", "/");
  // rec is still held, so its address cannot have been reused and a different pointer means a new
  // object.
  EXPECT_NE(again.get(), rec.get());
  EXPECT_EQ(again->get("jsonString").asString(), "{\"latestCompletedLevel\":3}");
  EXPECT_EQ(again->getBytes("byteArray"), (codec::Bytes{1, 2, 3, 0, 255}));
  // Values and byte fields are kept apart: getBytes on a text field gives nothing, and get on a
  // byte field gives undefined.
  EXPECT_FALSE(again->getBytes("jsonString").has_value());
  EXPECT_TRUE(again->get("byteArray").isUndefined());
  EXPECT_EQ(codec::writeJson(again->get("tree")), "{\"a\":[1,2.5,\"x\",null]}");
  EXPECT_EQ(again->fieldNames(), (std::vector<std::string>{"jsonString", "byteArray", "tree"}));
}

TEST_F(StoredRecordTest, UnflushedChangesAreNotStored) {
  auto rec = StoredRecord::open("R");
  rec->set("a", 1);
  EXPECT_EQ(store->saves, 0);
  EXPECT_FALSE(reopen("R")->has("a"));
}

TEST_F(StoredRecordTest, OneRecordPerNameAndScope) {
  auto a = StoredRecord::open("R");
  EXPECT_EQ(StoredRecord::open("R").get(), a.get());
  // Without a path the scope is the program's storage path, so naming /morvanis outright gives the
  // same object.
  EXPECT_EQ(StoredRecord::open("R", "/morvanis").get(), a.get());
  auto site = StoredRecord::open("R", "/");
  EXPECT_NE(site.get(), a.get());
  site->set("k", "site");
  site->flush();
  a->set("k", "program");
  a->flush();
  EXPECT_EQ(reopen("R", "/")->get("k").asString(), "site");
  EXPECT_EQ(reopen("R")->get("k").asString(), "program");
  EXPECT_EQ(a->scope(), "/morvanis");
}

TEST_F(StoredRecordTest, ClearRemovesEveryFieldAndTheStoredCopy) {
  auto rec = StoredRecord::open("R");
  rec->set("a", 1);
  rec->setBytes("b", {1});
  rec->flush();
  rec->clear();
  EXPECT_TRUE(rec->fieldNames().empty());
  // There was no flush after clear, so clear itself must take the record out of the store.
  EXPECT_TRUE(store->records.empty());
  EXPECT_TRUE(reopen("R")->fieldNames().empty());
}

TEST_F(StoredRecordTest, FailedFlushKeepsTheStoredCopyAndTheFields) {
  auto rec = StoredRecord::open("R");
  rec->set("a", "old");
  rec->flush();
  rec->set("a", "new");
  store->failWrites = true;
  EXPECT_THROW(rec->flush(), rt::Error);
  EXPECT_EQ(rec->get("a").asString(), "new");
  store->failWrites = false;
  // The new value lived only in the open record, so closing it brings back the last one that was
  // stored.
  EXPECT_EQ(reopen("R")->get("a").asString(), "old");
}

TEST_F(StoredRecordTest, StorageThatCannotBeOpenedGivesAClearError) {
  store->failReads = true;
  try {
    StoredRecord::open("R");
    // FAIL returns from the test, so the lines below run only when open has thrown.
    FAIL() << "opened";
  } catch (const rt::Error& e) {
    EXPECT_EQ(std::string(e.what()), "local storage cannot be opened: device not ready");
  }
  store->failReads = false;
  // The failed open must leave nothing behind that would block a later one.
  EXPECT_NO_THROW(StoredRecord::open("R"));
}

TEST_F(StoredRecordTest, RejectsBadNamesAndPaths) {
  EXPECT_THROW(StoredRecord::open(""), rt::Error);
  EXPECT_THROW(StoredRecord::open(std::string(201, 'x')), rt::Error);
  EXPECT_THROW(StoredRecord::open(std::string(70, '.')), rt::Error);  // 210 once encoded
  // 200 characters is the longest name allowed, counted after encoding. A dot takes three, so 70
  // dots make 210.
  EXPECT_NO_THROW(StoredRecord::open(std::string(200, 'x')));
  EXPECT_THROW(StoredRecord::open("R", "/elsewhere"), rt::Error);
  EXPECT_THROW(StoredRecord::open("R", "relative"), rt::Error);
}

// The stored form with its checksum put right, so only the damage made shows.
codec::Bytes withChecksum(codec::Bytes bytes) {
  // Works on its own copy and needs at least four bytes, as the size minus 4 would otherwise wrap
  // around. The checksum is stored high byte first.
  uint32_t c = static_cast<uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size() - 4)));
  for (int i = 0; i < 4; ++i) bytes[bytes.size() - 4 + i] = static_cast<uint8_t>(c >> (24 - 8 * i));
  return bytes;
}

// A damaged record opens with what can still be read, stays in the storage
// with a copy kept aside, and the next flush replaces it whole.
TEST_F(StoredRecordTest, ADamagedRecordKeepsWhatCanBeReadAndACopyAside) {
  StoredRecord rec("R", "/morvanis");
  rec.set("a", Value::array({1, 2, 3}));
  rec.setBytes("b", {9, 8, 7});
  rec.set("jsonString", "{\"latestCompletedLevel\":8}");
  // Layout used by the edits below: the field count is four bytes at offset 6, high byte first,
  // the first field starts at 10, and the checksum is the last four bytes.
  const codec::Bytes good = rec.serialize();
  // Counted back from the end: 4 for the checksum, 26 for the text, 2 for its AMF3 marker and
  // length byte, then the 4 length bytes themselves.
  const size_t countAt = 6, lastLengthAt = good.size() - 4 - 2 - 26 - 4;  // the text field's payload length
  // Changes a copy, so each case holds just its own damage. Unless withChecksum is applied as
  // well, the stored checksum no longer fits either.
  auto edit = [&](auto change) {
    codec::Bytes b = good;
    change(b);
    return b;
  };
  const std::vector<std::string> all = {"a", "b", "jsonString"};
  struct Case {
    const char* what;
    codec::Bytes bytes;
    std::vector<std::string> fields;
    std::string text;  // what "jsonString" starts with, when it is read
  };
  // Six bytes from the end stands the digit 8, before the closing brace and the checksum. Flipping
  // its lowest bit gives 9, and erasing it leaves the colon next to the brace. The wrong counts,
  // 0x40000003 and 0, must not stop the three real fields from being read. For the name given
  // twice, one whole field is inserted before the checksum and the count goes from 3 to 4; the
  // first value is the one that stays.
  const std::vector<Case> cases = {
      {"a bit flipped in the checksum", edit([](codec::Bytes& b) { b.back() ^= 1; }), all, "{\"latestCompletedLevel\":8}"},
      {"cut short by one byte", edit([](codec::Bytes& b) { b.pop_back(); }), all, "{\"latestCompletedLevel\":8}"},
      {"a bit flipped in the text", edit([](codec::Bytes& b) { b[b.size() - 6] ^= 1; }), all, "{\"latestCompletedLevel\":9}"},
      {"a byte of the text missing", edit([](codec::Bytes& b) { b.erase(b.end() - 6); }), all, "{\"latestCompletedLevel\":}"},
      {"a field count too large", edit([&](codec::Bytes& b) { b[countAt] = 0x40; }), all, "{\"latestCompletedLevel\":8}"},
      {"a field count of none", edit([&](codec::Bytes& b) { b[countAt + 3] = 0; }), all, "{\"latestCompletedLevel\":8}"},
      {"a payload length past the end", edit([&](codec::Bytes& b) { b[lastLengthAt + 2] = 1; }), all,
       "{\"latestCompletedLevel\":8}"},
      {"a field named twice", withChecksum(edit([](codec::Bytes& b) {
         StoredRecord twice("R", "/");
         twice.set("jsonString", "second");
         codec::Bytes more = twice.serialize();
         b.insert(b.end() - 4, more.begin() + 10, more.end() - 4);
         b[9] = 4;
       })),
       all, "{\"latestCompletedLevel\":8}"},
      {"the magic damaged", edit([](codec::Bytes& b) { b[1] ^= 1; }), all, "{\"latestCompletedLevel\":8}"},
      {"cut off in the first field", {good.begin(), good.begin() + 14}, {}, ""},
      {"empty", {}, {}, ""},
      {"something else entirely", {'{', '}'}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied for each case, so that a copy kept by an earlier one cannot pass for this one's.
    store->records.clear();
    store->records[{"/morvanis", "R"}] = c.bytes;
    // Must exist before the reopen, since the warning comes while the record is being opened.
    rt::TraceCapture trace;
    auto opened = reopen("R");
    EXPECT_EQ(opened->fieldNames(), c.fields);
    EXPECT_FALSE(opened->damage().empty());
    EXPECT_EQ(opened->damagedBytes(), c.bytes);
    if (!c.fields.empty()) {
      EXPECT_EQ(codec::writeJson(opened->get("a")), "[1,2,3]");
      EXPECT_EQ(opened->getBytes("b"), (codec::Bytes{9, 8, 7}));
      // Only the start is compared: with a byte of the text missing, the length in front of it
      // still counts that byte, so something else may follow.
      EXPECT_TRUE(opened->get("jsonString").asString().starts_with(c.text)) << opened->get("jsonString").asString();
    }
    // One warning for each opening, however much is wrong. The assertion also guards the indexing
    // below.
    ASSERT_EQ(trace.lines().size(), 1u);
    EXPECT_TRUE(trace.lines()[0].starts_with("warning: local storage record R is damaged")) << trace.lines()[0];
    EXPECT_TRUE(trace.lines()[0].ends_with("a copy of it was kept aside")) << trace.lines()[0];
    // Kept aside by a copy: the record itself stays until a whole new one replaces it.
    EXPECT_EQ(store->records[std::make_pair(std::string("/morvanis"), std::string("R.damaged.1"))], c.bytes);
    // The extra parentheses are needed because the comma inside the braces would otherwise split
    // the macro's arguments.
    EXPECT_EQ((store->records[{"/morvanis", "R"}]), c.bytes);
    opened->set("a", 1);
    opened->flush();
    EXPECT_EQ(reopen("R")->get("a").asNumber(), 1);
    EXPECT_TRUE(StoredRecord::open("R")->damage().empty());
  }
}

// With no copy kept, the damaged record is never written over; once a copy
// can be kept, the next flush writes.
TEST_F(StoredRecordTest, ADamagedRecordWithNoCopyKeptIsNotWrittenOver) {
  codec::Bytes damaged = [] {
    StoredRecord rec("R", "/morvanis");
    rec.set("jsonString", "progress");
    codec::Bytes b = rec.serialize();
    // Only the checksum is wrong, so the text can still be read in full.
    b.back() ^= 1;
    return b;
  }();
  store->records[{"/morvanis", "R"}] = damaged;
  store->refuseCopies = true;
  rt::TraceCapture trace;
  auto opened = reopen("R");
  EXPECT_EQ(opened->get("jsonString").asString(), "progress");
  EXPECT_TRUE(trace.lines().back().ends_with("no copy of it could be kept aside, so it stays as it is until one can"));
  // Asking again by hand fails too for as long as the store refuses copies.
  EXPECT_FALSE(opened->setAside("again"));
  opened->set("jsonString", "new");
  EXPECT_THROW(opened->flush(), rt::Error);
  EXPECT_EQ((store->records[{"/morvanis", "R"}]), damaged);
  store->refuseCopies = false;
  // The flush has to make the copy before it writes: the copy checked next holds the damaged
  // bytes, not the new ones.
  opened->flush();
  EXPECT_EQ(store->records[std::make_pair(std::string("/morvanis"), std::string("R.damaged.1"))], damaged);
  EXPECT_EQ(reopen("R")->get("jsonString").asString(), "new");
}

TEST_F(StoredRecordTest, WhatIsNoRecordAtItsPlaceIsSetAsideAndTheTraceTellsTheTruth) {
  struct Case {
    bool damagedPlace, refuseQuarantine;
    const char* ending;
  } cases[] = {
      {true, false, "it was set aside"},
      {true, true, "it could not be set aside"},
  };
  for (const auto& c : cases) {
    store->records.clear();
    store->records[{"/morvanis", "R"}] = {'{', '}'};
    // Set before the reopen, as the record is set aside while it is being opened. The same two
    // bytes in the table of damaged records lead to a copy; with damagedPlace on, they take this
    // other path.
    store->damagedPlace = c.damagedPlace;
    store->refuseQuarantine = c.refuseQuarantine;
    rt::TraceCapture trace;
    auto opened = reopen("R");
    EXPECT_TRUE(opened->fieldNames().empty());
    ASSERT_EQ(trace.lines().size(), 1u);
    EXPECT_TRUE(trace.lines()[0].ends_with(c.ending)) << trace.lines()[0];
  }
  store->refuseQuarantine = false;
}

// A value that refers to itself, read before a later field fails: the
// sanitizer build's leak check fails this test if the cycle is kept alive.
TEST_F(StoredRecordTest, ACyclicValueBeforeAFailureIsReleased) {
  StoredRecord rec("R", "/");
  Value self = Value::object();
  self.set("self", self);
  rec.set("cyclic", self);
  rec.set("later", Value::array({1, 2, 3}));
  codec::Bytes bytes = rec.serialize();
  // Only after serialize, because rec holds the same object and would otherwise write it empty.
  codec::clearTree(self);
  // Spoil the last field's AMF3 and put the checksum right, so the reader
  // gets past the first field and fails in the second.
  bytes[bytes.size() - 6] = 0xFF;
  uint32_t c = static_cast<uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size() - 4)));
  for (int i = 0; i < 4; ++i) bytes[bytes.size() - 4 + i] = static_cast<uint8_t>(c >> (24 - 8 * i));
  StoredRecord back("R", "/");
  EXPECT_THROW(back.deserialize(bytes), codec::StoredRecordDamaged);
  // A failed deserialize leaves no fields at all, not even the one that was read before the
  // failure.
  EXPECT_TRUE(back.fieldNames().empty());
}

// A record of a hundred thousand fields reads whole, and a name given twice
// is still found when it comes last (bench/codec times the reading).
TEST_F(StoredRecordTest, AManyFieldRecordOpensWithEveryField) {
  constexpr int kFields = 100000;
  StoredRecord rec("MorvanisSave", "/");
  rec.set("jsonString", "{\"latestCompletedLevel\":8}");
  for (int i = 0; i < kFields; ++i) rec.set("field" + std::to_string(i), i);
  codec::Bytes bytes = rec.serialize();
  store->records[{"/", "MorvanisSave"}] = bytes;
  rt::TraceCapture trace;
  auto opened = reopen("MorvanisSave", "/");
  EXPECT_TRUE(trace.lines().empty());
  // The one extra field is jsonString.
  EXPECT_EQ(opened->fieldNames().size(), kFields + 1u);
  EXPECT_EQ(opened->get("jsonString").asString(), "{\"latestCompletedLevel\":8}");
  EXPECT_EQ(opened->get("field99999").asNumber(), 99999);

  StoredRecord twice("R", "/");
  twice.set("field0", "again");
  codec::Bytes more = twice.serialize();
  // Skips the ten header bytes and the checksum of the small record, which leaves its single field
  // to go in as the last one.
  bytes.insert(bytes.end() - 4, more.begin() + 10, more.end() - 4);
  // The count becomes 100002, or 0x000186A2. The upper two bytes are the same as for 100001, so
  // only the lower two are written.
  bytes[8] = static_cast<uint8_t>((kFields + 2) >> 8);
  bytes[9] = static_cast<uint8_t>(kFields + 2);
  StoredRecord back("MorvanisSave", "/");
  try {
    back.deserialize(withChecksum(bytes));
    FAIL() << "a name given twice was read";
  } catch (const codec::StoredRecordDamaged& e) {
    EXPECT_EQ(std::string(e.what()), "stored record holds the field field0 twice");
  }
}

// Values read from the storage that hold themselves are released when they
// are replaced, removed or dropped with the record (the sanitizer build's
// leak check fails this test otherwise).
TEST_F(StoredRecordTest, ACyclicStoredValueIsReleasedWhenReplacedRemovedOrDropped) {
  Value self = Value::array();
  self.push(self);
  auto rec = StoredRecord::open("R");
  // All four fields hold the same cyclic array, one for each way of letting go of a value.
  for (const char* field : {"replaced", "bytes instead", "removed", "dropped"}) rec->set(field, self);
  rec->flush();
  codec::clearTree(self);
  auto back = reopen("R");
  const Value replaced = back->get("replaced");
  // Makes sure the cycle came back from the store; without it the rest would prove nothing.
  ASSERT_TRUE(replaced.get(0).sameObject(replaced));
  back->set("replaced", 1);
  // The record empties the old tree itself, so a handle that a caller took earlier sees it become
  // empty.
  EXPECT_EQ(replaced.size(), 0u) << "emptied when replaced";
  back->setBytes("bytes instead", {1});
  back->remove("removed");
  StoredRecord::closeAll();
}

TEST_F(StoredRecordTest, SerializeRoundTripsAndChecksEveryLength) {
  StoredRecord rec("R", "/");
  rec.set("v", Value::object({{"k", "v"}}));
  rec.setBytes("b", std::vector<uint8_t>(100, 7));
  codec::Bytes bytes = rec.serialize();
  StoredRecord back("R", "/");
  // deserialize takes the bytes directly, without the store or any salvaging.
  back.deserialize(bytes);
  EXPECT_EQ(back.getBytes("b")->size(), 100u);
  // Every cut of the stored form is refused, never read past its end.
  for (size_t n = 0; n < bytes.size(); ++n) {
    StoredRecord cut("R", "/");
    EXPECT_THROW(cut.deserialize(codec::ByteView(bytes).first(n)), rt::Error) << n;
  }
}

TEST(StoredRecordFiles, InterruptedFlushLeavesTheLastGoodRecord) {
  namespace fs = std::filesystem;
  // The process id keeps test programs that run at the same time out of each other's directory,
  // and what an earlier run left there is removed first.
  fs::path dir = fs::temp_directory_path() / ("morvanis-record-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  bool crash = false;
  rt::FileStoreHooks hooks;
  // Holds crash by reference, so the first flush goes through and a later one fails just before
  // the rename, when the new file has not yet taken the old one's place.
  hooks.beforeRename = [&](const std::string&) {
    if (crash) throw rt::Error("power cut");
  };
  rt::setRecordStore(rt::makeFileRecordStore(dir.string(), hooks));
  rt::setProgramStoragePath("/morvanis");
  StoredRecord::closeAll();

  auto rec = StoredRecord::open("MorvanisSave", "/");
  rec->set("jsonString", "{\"latestCompletedLevel\":4}");
  rec->flush();
  crash = true;
  rec->set("jsonString", "{\"latestCompletedLevel\":5}");
  EXPECT_THROW(rec->flush(), rt::Error);

  // Without closing, open would return the record in memory, which still says level 5, and the
  // file would not be read.
  StoredRecord::closeAll();
  crash = false;
  EXPECT_EQ(StoredRecord::open("MorvanisSave", "/")->get("jsonString").asString(), "{\"latestCompletedLevel\":4}");

  // This test does not use the fixture, so it resets the shared store and path itself, and deletes
  // the directory once nothing is using it.
  StoredRecord::closeAll();
  rt::setRecordStore(nullptr);
  rt::setProgramStoragePath("");
  fs::remove_all(dir);
}

}  // namespace

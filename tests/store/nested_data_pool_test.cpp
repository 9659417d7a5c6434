/*
 * Exercises a tree of records and arrays that is read and written through a cursor. Entering a
 * container pushes a level, returning pops one, and going back to the top puts the cursor on the
 * current root. Trees also arrive whole, as JSON text or as a zlib-compressed AMF3 blob; the new
 * tree must decode completely before the old one is emptied and replaced. Decoding a blob changes
 * the caller's buffer and leaves the cursor on the old container, so a caller has to return to the
 * top before working on the loaded tree.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "codec/zlib.h"
#include "codec/amf3.h"
#include "runtime/error.h"
#include "store/NestedDataPool.h"
#include "test_util.h"

namespace {

using codec::Value;

// A pool whose root is replaced by the given tree, cursor on the root.
struct Pool : NestedDataPool {
  explicit Pool(Value root = Value::object()) {
    // A named buffer is needed because loadByteArray takes it by reference and decompresses it in
    // place.
    codec::Bytes blob = codec::encodeBlob(root);
    loadByteArray(blob);
    // Without this the cursor would still stand on the empty record the pool was built with.
    returnToTop();
  }
};

// Offers one of each shape the cursor can meet: a filled array, an empty array, a leaf and a
// record. In "list" the value of "i" equals the element's index, so a test can tell which element
// was entered.
Value threeObjects() {
  return Value::object({{"list", Value::array({Value::object({{"i", 0}}), Value::object({{"i", 1}}),
                                               Value::object({{"i", 2}})})},
                        {"empty", Value::array()},
                        {"n", 5},
                        {"obj", Value::object({{"k", "v"}})}});
}

TEST(NestedDataPool, NewPoolIsAnEmptyRecordWithTheCursorOnIt) {
  NestedDataPool pool;
  EXPECT_TRUE(pool.getCurrentObject().isObject());
  EXPECT_TRUE(pool.getCurrentObject().sameObject(pool.getRoot()));
  EXPECT_EQ(pool.getRoot().size(), 0u);
  EXPECT_EQ(pool.getSaveID(), -1);
  EXPECT_EQ(pool.getUniqueSaveID(), "");
}

TEST(NestedDataPool, CursorMovesAndErrors) {
  struct Case {
    const char* what;
    std::function<void(NestedDataPool&)> op;
    const char* error;  // "" when the call succeeds
  };
  // The cases fix the exact error texts. Records need a text key and arrays a number or none; a
  // key of the wrong type is reported as a mismatch before it matters whether anything is stored
  // there.
  const Case cases[] = {
      {"enter a record key", [](NestedDataPool& p) { p.goInto("obj"); }, ""},
      {"enter a missing record key", [](NestedDataPool& p) { p.goInto("nothing"); }, "property does not exist"},
      {"enter with no key in a record", [](NestedDataPool& p) { p.goInto(); }, "property does not exist"},
      {"enter a leaf", [](NestedDataPool& p) { p.goInto("n"); }, "property is not array or object"},
      {"enter an empty array's last element",
       [](NestedDataPool& p) {
         // With no key an array offers its last element, and an empty one has none. The error is
         // the one for a leaf, not the missing-property error that a record gives.
         p.goInto("empty");
         p.goInto();
       },
       "property is not array or object"},
      {"number key in a record", [](NestedDataPool& p) { p.goInto(0); }, "name type and current object type do not match"},
      {"text key in an array",
       [](NestedDataPool& p) {
         p.goInto("list");
         p.goInto("x");
       },
       "name type and current object type do not match"},
      {"getValue of a text key in an array",
       [](NestedDataPool& p) {
         p.goInto("list");
         p.getValue("x");
       },
       "name type and current object type do not match"},
      {"check a number key in a record", [](NestedDataPool& p) { p.checkIfPropertyExists(1); },
       "name type and current object type do not match"},
      {"getValue of a missing key", [](NestedDataPool& p) { p.getValue("nothing"); }, "value or property does not exist"},
      {"array length of a record", [](NestedDataPool& p) { p.getCurrentArrayLength(); }, "current object is not array"},
      {"return from the top", [](NestedDataPool& p) { p.returnFrom(); }, "nothing to return to"},
      {"return twice after one entry",
       [](NestedDataPool& p) {
         // One entry pushes one level, so the first return succeeds and the second finds the stack
         // empty.
         p.goInto("obj");
         p.returnFrom();
         p.returnFrom();
       },
       "nothing to return to"},
      {"object without a name in a record", [](NestedDataPool& p) { p.createObject(); },
       "must provide name for creating object in current object"},
      {"array without a name in a record", [](NestedDataPool& p) { p.createArray(); },
       "must provide name for creating array in current object"},
      {"value without a name in a record", [](NestedDataPool& p) { p.createValue(1); },
       "must provide name for creating property in current object"},
      {"named object in an array",
       [](NestedDataPool& p) {
         // Elements of an array are placed by position, so a name is refused here, just as a
         // missing name is refused in a record.
         p.goInto("list");
         p.createObject("a");
       },
       "no name is needed to create object in current array"},
      {"named array in an array",
       [](NestedDataPool& p) {
         p.goInto("list");
         p.createArray("a");
       },
       "no name is needed to create array in current array"},
      {"named value in an array",
       [](NestedDataPool& p) {
         p.goInto("list");
         p.createValue(1, "a");
       },
       "no name is needed to create property in current array"},
      {"append to an array in a record", [](NestedDataPool& p) { p.createValueForArray("obj", 1); },
       "must provide name for creating property in current object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh pool for each case, since several operations move the cursor before they fail.
    Pool pool(threeObjects());
    EXPECT_EQ(errorOf([&] { c.op(pool); }), c.error);
  }
}

TEST(NestedDataPool, IndexesThatHoldNothingEnterTheLastElement) {
  // Past the end, undefined, negative and fractional: none of these names an element of the three,
  // so the cursor lands on the last one, whose "i" is 2. A wrong index in an array is therefore
  // not reported as an error.
  for (Value key : {Value(7), Value(), Value(-1), Value(1.5)}) {
    SCOPED_TRACE(key.toText());
    Pool pool(threeObjects());
    pool.goInto("list");
    pool.goInto(key);
    EXPECT_EQ(pool.getValue("i").toNumber(), 2);
  }
  Pool pool(threeObjects());
  pool.goInto("list");
  pool.goInto(1);
  EXPECT_EQ(pool.getValue("i").toNumber(), 1);
  // Goes up one level, from the element to the list, whose length can then be read.
  pool.returnFrom();
  EXPECT_EQ(pool.getCurrentArrayLength(), 3);
  pool.returnToTop();
  EXPECT_TRUE(pool.getCurrentObject().sameObject(pool.getRoot()));
  EXPECT_EQ(pool.getPropertyType(), "Object");
}

TEST(NestedDataPool, OnlyNullAndUndefinedCountAsAbsent) {
  // A stored null cannot be told from a missing key through these calls, while false, 0 and empty
  // text count as present.
  Pool pool(Value::object({{"null", nullptr}, {"false", false}, {"zero", 0}, {"empty", ""}}));
  EXPECT_FALSE(pool.checkIfPropertyExists("null"));
  EXPECT_FALSE(pool.checkIfPropertyExists("missing"));
  EXPECT_TRUE(pool.checkIfPropertyExists("false"));
  EXPECT_TRUE(pool.checkIfPropertyExists("zero"));
  EXPECT_TRUE(pool.checkIfPropertyExists("empty"));
  EXPECT_EQ(errorOf([&] { pool.getValue("null"); }), "value or property does not exist");
}

TEST(NestedDataPool, WritingBuildsTheTreeAtTheCursor) {
  NestedDataPool pool;
  // The flag true enters the new container; without it the cursor stays where it was, as with
  // "rec" further down.
  pool.createArray("list", true);
  pool.createObject("", true);  // appended and entered
  pool.createValue("x", "name");
  // Leaves the appended record, so the next array becomes the second element of "list" and the 3
  // goes inside that array.
  pool.returnFrom();
  pool.createArray("", true);
  pool.createValue(3);
  pool.returnToTop();
  // Enters "list", appends 4 and comes back out, which is why "flag" ends up on the root and not
  // in the list.
  pool.createValueForArray("list", 4);
  pool.createValue(true, "flag");

  Value expected = Value::object(
      {{"list", Value::array({Value::object({{"name", "x"}}), Value::array({3}), 4})}, {"flag", true}});
  EXPECT_TRUE(codec::deepEquals(pool.getRoot(), expected));

  // A failing append leaves the cursor where it failed.
  pool.createObject("rec");
  // The call has already entered "rec" when the append fails, because a record needs a name. A
  // caller that catches this must move the cursor back itself.
  EXPECT_THROW(pool.createValueForArray("rec", 1), rt::Error);
  EXPECT_TRUE(pool.getCurrentObject().sameObject(pool.getRoot().get("rec")));
}

TEST(NestedDataPool, EmptyingIsSeenThroughReferencesHeldEarlier) {
  Pool pool(Value::object({{"a", Value::object({{"b", 1}})}, {"c", Value::array({1, 2})}}));
  // Handles to the inner containers show that emptying reaches down the tree: records keep their
  // keys with null values, and arrays drop to length 0.
  Value inner = pool.getRoot().get("a");
  Value array = pool.getRoot().get("c");
  pool.goInto("a");
  pool.destroy();
  EXPECT_TRUE(pool.getCurrentObject().sameObject(pool.getRoot()));
  EXPECT_TRUE(codec::deepEquals(pool.getRoot(), Value::object({{"a", nullptr}, {"c", nullptr}})));
  EXPECT_TRUE(codec::deepEquals(inner, Value::object({{"b", nullptr}})));
  EXPECT_EQ(array.size(), 0u);
  EXPECT_EQ(pool.getJSON(), R"({"a":null,"c":null})");
  // destroy also forgets the entry into "a", so there is no level left to return to.
  EXPECT_THROW(pool.returnFrom(), rt::Error);
}

TEST(NestedDataPool, DestroyFromCurrentEmptiesOnlyTheCursorsContainer) {
  Pool pool(threeObjects());
  // Taken before the array is emptied, since the element can no longer be reached through the list
  // afterwards.
  Value first = pool.getRoot().get("list").get(0);
  pool.goInto("list");
  pool.destroyFromCurrent();
  EXPECT_EQ(pool.getCurrentArrayLength(), 0);
  EXPECT_TRUE(first.get("i").isNull());
  EXPECT_EQ(pool.getRoot().get("n").toNumber(), 5);
  pool.returnFrom();  // the stack is untouched
}

TEST(NestedDataPool, EmptyingACyclicTreeEnds) {
  Value a = Value::object();
  Value list = Value::array({a});
  // The record holds itself directly and again through the list. A walk that followed every
  // reference without stopping at containers it had already met would never end.
  a.set("self", a);
  a.set("list", list);
  NestedDataPool::emptyValue(a);
  EXPECT_TRUE(a.get("self").isNull());
  EXPECT_EQ(list.size(), 0u);
}

TEST(NestedDataPool, JsonTextIsReadStrictlyAndABadTextKeepsTheTree) {
  NestedDataPool pool;
  pool.loadJSON(R"({"latestCompletedLevel":-1,"completedLevels":[false,true]})");
  // This handle shows when the old tree is emptied: it keeps its 2 elements through the failed
  // loads and drops to 0 once a good text replaces the root.
  Value flags = pool.getRoot().get("completedLevels");
  EXPECT_EQ(flags.size(), 2u);
  // A second value after the first, no value at all, a key without a value and a trailing comma
  // are all refused.
  for (const char* bad : {"{\"a\":1} {}", "", "{\"a\":}", "[1,]"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(pool.loadJSON(bad), rt::Error);
    EXPECT_EQ(flags.size(), 2u);
    EXPECT_EQ(pool.getRoot().get("latestCompletedLevel").toNumber(), -1);
  }
  pool.loadJSON("[1]");  // a root that is no record becomes the root all the same
  EXPECT_EQ(flags.size(), 0u);
  EXPECT_EQ(pool.getJSON(), "[1]");
}

// --- blobs ----------------------------------------------------------------

std::filesystem::path tempFile(const char* name) {
  return std::filesystem::temp_directory_path() / (std::string("morvanis_store_") + name);
}

TEST(NestedDataPool, ReadsABlobFileWrittenByTheCodec) {
  Value tree = Value::object({{"partList", Value::array({Value::object({{"type", "PartPoly"}, {"x", 1.5}})})},
                              {"saveID", "ABC-0-1"}});
  auto path = tempFile("blob.sol");
  {
    codec::Bytes blob = codec::encodeBlob(tree);
    // The stream closes at the end of this block, so the bytes are written out before the file is
    // opened for reading.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(blob.data()), static_cast<std::streamsize>(blob.size()));
  }
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  codec::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);

  NestedDataPool pool;
  Value cursorBefore = pool.getCurrentObject();
  pool.loadByteArray(bytes);
  EXPECT_TRUE(codec::deepEquals(pool.getRoot(), tree));
  // The unique ID is read from the "saveID" field of the loaded tree. The save counter is not part
  // of the tree, so it stays at -1.
  EXPECT_EQ(pool.getUniqueSaveID(), "ABC-0-1");
  EXPECT_EQ(pool.getSaveID(), -1);
  // The load neither moves the cursor nor keeps the compressed bytes.
  EXPECT_TRUE(pool.getCurrentObject().sameObject(cursorBefore));
  // The buffer now holds the plain AMF3 stream, which decodes without being inflated again.
  EXPECT_TRUE(codec::deepEquals(codec::decodeAmf3(bytes), tree));

  // What getByteArray writes reads back to the same tree.
  codec::Bytes again = pool.getByteArray();
  EXPECT_TRUE(codec::deepEquals(codec::decodeBlob(again), tree));
}

TEST(NestedDataPool, ABlobThatDoesNotDecodeLeavesTheOldTree) {
  const Value old = Value::object({{"keep", Value::object({{"me", 1}})}});
  codec::Bytes good = codec::encodeBlob(Value::object({{"other", 2}}));
  // The three buffers fail at different stages: half a stream and plain text do not inflate,
  // whereas badAmf inflates properly and then fails in the AMF3 decoder.
  codec::Bytes truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
  codec::Bytes notZlib = {'n', 'o', 't', ' ', 'z', 'l', 'i', 'b'};
  codec::Bytes badAmf = codec::zlibCompress(codec::Bytes{0x0A, 0x7F});  // an object cut short
  for (const codec::Bytes* corrupt : {&truncated, &notZlib, &badAmf}) {
    Pool pool(old);
    Value inner = pool.getRoot().get("keep");
    // Works on a copy because the load takes a buffer it may change, and the originals are only
    // reachable as const here.
    codec::Bytes buffer = *corrupt;
    EXPECT_THROW(pool.loadByteArray(buffer), rt::Error);
    EXPECT_TRUE(codec::deepEquals(pool.getRoot(), old));
    // The inner record must keep its value too; emptying the old tree before decoding had finished
    // would leave null here.
    EXPECT_EQ(inner.get("me").toNumber(), 1);
  }
}

TEST(NestedDataPool, ABufferDecodesOnlyOnce) {
  codec::Bytes blob = codec::encodeBlob(Value::object({{"a", 1}}));
  NestedDataPool pool;
  pool.loadByteArray(blob);
  // The first call replaced the compressed bytes with the decompressed stream, so there is no zlib
  // data left to inflate. The tree from the first load stays.
  EXPECT_THROW(pool.loadByteArray(blob), rt::Error);
  EXPECT_EQ(pool.getRoot().get("a").toNumber(), 1);
}

}  // namespace

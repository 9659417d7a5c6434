/*
 * Fixes the AMF3 bytes that codec reads and writes, and the zlib wrapping that turns them into
 * blobs. The first half compares encoder output with literal hex, decodes hand-made bytes in forms
 * other writers may use, and checks the message and byte position of refusals. The second half
 * covers compression: round trips, damaged streams and size limits. Small helpers turn bytes into
 * hex and back, and turn a thrown rt::Error into its message, where an empty text means that
 * nothing was thrown.
 */
#include "codec/amf3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "codec/zlib.h"
#include "runtime/error.h"

using codec::Bytes;
using codec::Value;

namespace {

std::string hex(const Bytes& b) {
  static const char* d = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < b.size(); ++i) {
    if (i) s += ' ';
    s += d[b[i] >> 4];
    s += d[b[i] & 15];
  }
  return s;
}

// Takes the form that hex writes, two digits and a space, so a pair starts at every third
// character.
Bytes unhex(const std::string& s) {
  Bytes out;
  for (size_t i = 0; i + 1 < s.size() + 1; i += 3) out.push_back(static_cast<uint8_t>(std::stoi(s.substr(i, 2), nullptr, 16)));
  return out;
}

// Only rt::Error is caught, so any other exception fails the test and cannot pass for a message.
std::string errorOf(const Bytes& data) {
  try {
    codec::decodeAmf3(data);
  } catch (const rt::Error& e) {
    return e.what();
  }
  return "";
}

TEST(Amf3, EncodesPlainValuesExactly) {
  struct Case { Value v; const char* bytes; };
  // A whole number takes 7 bits per byte, with the top bit saying that more follows, and a fourth
  // byte gives all 8: 128 is 81 00, or 1 * 128 + 0. That makes 29 bits, from -268435456 to
  // 268435455, and a number outside goes out as a real with marker 05. A text length is doubled
  // and gets a low bit of 1 for inline data, so two letters start with 05.
  const Case cases[] = {
      {Value(), "00"},
      {Value(nullptr), "01"},
      {Value(false), "02"},
      {Value(true), "03"},
      {Value(0), "04 00"},
      {Value(127), "04 7F"},
      {Value(128), "04 81 00"},
      {Value(16383), "04 FF 7F"},
      {Value(16384), "04 81 80 00"},
      {Value(2097151), "04 FF FF 7F"},
      {Value(2097152), "04 80 C0 80 00"},
      {Value(268435455), "04 BF FF FF FF"},
      {Value(268435456), "05 41 B0 00 00 00 00 00 00"},
      {Value(-1), "04 FF FF FF FF"},
      {Value(-268435456), "04 C0 80 80 00"},
      {Value(-268435457), "05 C1 B0 00 00 01 00 00 00"},
      {Value(1.5), "05 3F F8 00 00 00 00 00 00"},
      {Value(3.0), "05 40 08 00 00 00 00 00 00"},  // a real stays a real
      {Value(""), "06 01"},
      {Value("ab"), "06 05 61 62"},
      {Value::array(), "09 01 01"},
      {Value::object(), "0A 0B 01 01"},
      {Value::object({{"a", 1}}), "0A 0B 01 03 61 04 01 01"},
  };
  for (const auto& c : cases) {
    Bytes b = codec::encodeAmf3(c.v);
    EXPECT_EQ(hex(b), c.bytes) << c.v.toText();
    Value back = codec::decodeAmf3(b);
    EXPECT_TRUE(codec::deepEquals(back, c.v)) << c.bytes;
    // A value comes back whole exactly when it was written with marker 04. 268435456 returns as a
    // real, though it still equals the original.
    EXPECT_EQ(back.isInt(), hex(b).rfind("04", 0) == 0) << c.bytes;
  }
}

TEST(Amf3, WritesReferencesForRepeatsOfStringsObjectsAndTraits) {
  Value o = Value::object();
  struct Case { Value v; const char* bytes; };
  // A low bit of 0 marks a reference. In the third row the array is object 0 and o is object 1, so
  // its repeat is 1 * 2, or 02. The two records in the second row are different objects with the
  // same traits, so 01 points to traits 0 and an empty member list follows.
  const Case cases[] = {
      {Value::array({"ab", "ab"}), "09 05 01 06 05 61 62 06 00"},
      {Value::array({Value::object(), Value::object()}), "09 05 01 0A 0B 01 01 0A 01 01"},
      {Value::array({o, o}), "09 05 01 0A 0B 01 01 0A 02"},
      // Member names share the string table with values.
      {Value::object({{"k", "k"}}), "0A 0B 01 03 6B 06 00 01"},
  };
  for (const auto& c : cases) EXPECT_EQ(hex(codec::encodeAmf3(c.v)), c.bytes);
}

TEST(Amf3, RoundTripKeepsAliasingAndCycles) {
  Value shared = Value::array({1, "x"});
  Value root = Value::object({{"a", shared}, {"b", shared}, {"name", "n"}, {"again", "n"}});
  root.set("self", root);
  Value list = Value::array();
  // The list holds itself, so the reader has to enter a container in its reference table before it
  // reads the items, or the inner reference would point at nothing.
  list.push(list);
  root.set("list", list);

  Value back = codec::decodeAmf3(codec::encodeAmf3(root));
  EXPECT_TRUE(back.get("a").sameObject(back.get("b")));
  EXPECT_FALSE(back.get("a").sameObject(shared));
  EXPECT_TRUE(back.get("self").sameObject(back));
  EXPECT_TRUE(back.get("list").get(0).sameObject(back.get("list")));
  EXPECT_EQ(back.get("again").asString(), "n");
  EXPECT_TRUE(codec::deepEquals(back, root));
  codec::clearTree(root);
  codec::clearTree(back);
}

TEST(Amf3, InstancesAndVectorsReadBackAsPlainData) {
  Value inst = Value::instance("world.Thing");
  inst.set("x", 2);
  Value root = Value::object({{"inst", inst}, {"vec", Value::vector("Number", {1.5, 2.5})}});
  Value back = codec::decodeAmf3(codec::encodeAmf3(root));
  // Neither the class name nor the vector type survives the trip; only members and items do.
  EXPECT_TRUE(back.get("inst").isObject());
  EXPECT_EQ(back.get("inst").get("x").asNumber(), 2);
  EXPECT_TRUE(back.get("vec").isArray());
  EXPECT_EQ(back.get("vec").get(1).asNumber(), 2.5);
}

TEST(Amf3, KeepsSpecialNumbersAndHoles) {
  Value l = Value::array();
  // Setting index 2 of an empty list leaves holes at 0 and 1, which come back as undefined.
  l.set(2, std::nan(""));
  l.push(-0.0);
  l.push(HUGE_VAL);
  Value back = codec::decodeAmf3(codec::encodeAmf3(l));
  ASSERT_EQ(back.size(), 5u);
  EXPECT_TRUE(back[0].isUndefined());
  EXPECT_TRUE(std::isnan(back[2].asNumber()));
  // -0.0 equals 0.0, so only the sign bit can show that it was kept.
  EXPECT_TRUE(std::signbit(back[3].asNumber()));
  EXPECT_TRUE(std::isinf(back[4].asNumber()));
}

TEST(Amf3, ReadsWhatOtherWritersMayUse) {
  {
    // Sealed members with a class name: read as a plain record.
    Value v = codec::decodeAmf3(unhex("0A 23 07 41 62 63 03 78 03 79 04 01 04 02"));
    // 0x23 is 2 * 16 + 3: two sealed members with inline traits and no dynamic part. The values
    // follow in the order of the names, without an end mark.
    ASSERT_TRUE(v.isObject());
    EXPECT_EQ(v["x"].asNumber(), 1);
    EXPECT_EQ(v["y"].asNumber(), 2);
  }
  {
    // Sealed plus dynamic members.
    Value v = codec::decodeAmf3(unhex("0A 1B 01 03 78 04 01 03 7A 04 03 01"));
    // 0x1B is 16 + 8 + 3: one sealed member, and the 8 adds dynamic ones, which come as name and
    // value until the empty name 01.
    EXPECT_EQ(v["x"].asNumber(), 1);
    EXPECT_EQ(v["z"].asNumber(), 3);
  }
  {
    // Second object reuses the first one's sealed traits by reference.
    Value v = codec::decodeAmf3(unhex("09 05 01 0A 13 01 03 78 04 01 0A 01 04 02"));
    // In the second object 01 points back to traits 0, so only the value of x follows.
    EXPECT_EQ(v[0]["x"].asNumber(), 1);
    EXPECT_EQ(v[1]["x"].asNumber(), 2);
  }
  {
    // A member name given by reference to an earlier value text.
    Value v = codec::decodeAmf3(unhex("0A 0B 01 03 61 06 03 62 02 06 02 01"));
    // Names and values fill one string table: a is entry 0 and b is entry 1, so 02 serves as a
    // member name and then as its value.
    EXPECT_EQ(v["a"].asString(), "b");
    EXPECT_EQ(v["b"].asString(), "b");
  }
}

TEST(Amf3, RejectsWhatIsNotStoredData) {
  struct Case { const char* bytes; const char* error; };
  // An unsupported marker is reported at its own position, and a bad length or reference just
  // behind the marker, where its number starts. Lengths are held against the bytes that are there:
  // 06 07 61 claims 3 bytes of text and has 1.
  const Case cases[] = {
      {"", "AMF3: data ends inside a value at byte 0"},
      {"07", "AMF3: unsupported marker 0x07 at byte 0"},
      {"08 01 00 00 00 00 00 00 00 00", "AMF3: unsupported marker 0x08 at byte 0"},
      {"0C 03 00", "AMF3: unsupported marker 0x0c at byte 0"},
      {"0D 01 00", "AMF3: unsupported marker 0x0d at byte 0"},
      {"11 01 00", "AMF3: unsupported marker 0x11 at byte 0"},
      {"FF", "AMF3: unsupported marker 0xff at byte 0"},
      {"04 81", "AMF3: data ends inside a value at byte 2"},
      {"05 3F F8 00", "AMF3: data ends inside a value at byte 1"},
      {"06 07 61", "AMF3: string length exceeds the data at byte 1"},
      {"06 02", "AMF3: string reference out of range at byte 1"},
      {"06 FF FF FF FF", "AMF3: string length exceeds the data at byte 1"},
      {"09 00", "AMF3: object reference out of range at byte 1"},
      {"09 FF FF FF FF 01", "AMF3: array length exceeds the data at byte 1"},
      {"09 03 03 61 04 01 01 04 01", "AMF3: arrays with named members are not supported at byte 1"},
      {"09 05 01 04 01", "AMF3: data ends inside a value at byte 5"},
      {"0A 07 01", "AMF3: externalizable objects are not supported at byte 1"},
      {"0A 05", "AMF3: traits reference out of range at byte 1"},
      {"0A FF FF FF FB", "AMF3: member count exceeds the data at byte 1"},
      {"0A 0B 01 03 61", "AMF3: data ends inside a value at byte 5"},
      {"0A 0B 01 03 61 04 01", "AMF3: data ends inside a value at byte 7"},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf(c.bytes[0] ? unhex(c.bytes) : Bytes{}), c.error) << c.bytes;
}

TEST(Amf3, CapsNesting) {
  auto nested = [](size_t depth) {
    Bytes b;
    // Each 09 03 01 opens an array with one item and no named members, and the null added after
    // the loop is the innermost item.
    for (size_t i = 0; i < depth; ++i) b.insert(b.end(), {0x09, 0x03, 0x01});
    b.push_back(0x01);
    return b;
  };
  EXPECT_NO_THROW(codec::decodeAmf3(nested(codec::kMaxNestingDepth)));
  // The refused array has kMaxNestingDepth arrays of 3 bytes before it, and 1 more byte for its
  // own marker.
  EXPECT_EQ(errorOf(nested(codec::kMaxNestingDepth + 1)),
            "AMF3: values nested too deeply at byte " + std::to_string(3 * codec::kMaxNestingDepth + 1));

  Value deep = Value::array();
  Value cur = deep;
  // Together with the outermost list this builds kMaxNestingDepth + 2 levels, so the encoder has
  // to refuse it too.
  for (size_t i = 0; i < codec::kMaxNestingDepth + 1; ++i) {
    Value next = Value::array();
    cur.push(next);
    cur = next;
  }
  EXPECT_THROW(codec::encodeAmf3(deep), rt::Error);
}

TEST(Amf3, ReportsBytesConsumed) {
  Bytes b = codec::encodeAmf3(Value::object({{"a", "b"}}));
  size_t size = b.size();
  // The decoder stops after one value and does not object to what follows. A caller that cares has
  // to compare consumed with the size.
  b.push_back(0x42);
  size_t consumed = 0;
  codec::decodeAmf3(b, &consumed);
  EXPECT_EQ(consumed, size);
}

// --- zlib and blobs ---------------------------------------------------------

std::string uncompressError(const Bytes& data, size_t limit = codec::kMaxUncompressedSize) {
  try {
    codec::zlibUncompress(data, limit);
  } catch (const rt::Error& e) {
    return e.what();
  }
  return "";
}

TEST(Blob, RoundTripsAStoreTree) {
  Value part = Value::object({{"type", "PartPoly"}, {"UID", "A1"}, {"currentX", 12.5}, {"layerNum", 0},
                              {"PX", Value::array({0, 10, 10})}, {"saveData", Value::object({{"k", true}})}});
  Value root = Value::object({{"partList", Value::array({part, part})}});
  Bytes blob = codec::encodeBlob(root);
  EXPECT_EQ(blob[0], 0x78);  // zlib header, nothing before it
  Value back = codec::decodeBlob(blob);
  EXPECT_TRUE(codec::deepEquals(back, root));
  // One record listed twice must stay one record, so the references have to survive the compressed
  // form as well.
  EXPECT_TRUE(back["partList"][0].sameObject(back["partList"][1]));
}

TEST(Blob, RejectsBrokenStreams) {
  Bytes plain = codec::encodeAmf3(Value::object({{"partList", Value::array({1, 2, 3, "text"})}}));
  Bytes blob = codec::zlibCompress(plain);

  // A zlib stream ends with a checksum of 4 bytes, so cutting 5 also takes the last byte of the
  // compressed data.
  Bytes truncated(blob.begin(), blob.end() - 5);
  Bytes badChecksum = blob;
  // The last byte belongs to the checksum, so here the compressed data itself is intact and only
  // the comparison at the end can fail.
  badChecksum.back() ^= 0x01;
  Bytes badHeader = blob;
  badHeader[0] = 0x00;
  Bytes trailing = blob;
  trailing.push_back(0);

  EXPECT_EQ(uncompressError(truncated), "zlib: compressed data is truncated");
  EXPECT_EQ(uncompressError(Bytes{}), "zlib: compressed data is truncated");
  EXPECT_EQ(uncompressError(badChecksum), "zlib: compressed data is corrupt");
  EXPECT_EQ(uncompressError(badHeader), "zlib: compressed data is corrupt");
  EXPECT_EQ(uncompressError(trailing), "zlib: data follows the end of the compressed stream");
  EXPECT_EQ(uncompressError(plain), "zlib: compressed data is corrupt");
  // The limit is inclusive: exactly the plain size passes, and one byte less is refused.
  EXPECT_EQ(uncompressError(blob, plain.size()), "");
  EXPECT_EQ(uncompressError(blob, plain.size() - 1),
            "zlib: uncompressed data larger than " + std::to_string(plain.size() - 1) + " bytes");

  // A blob whose stream is fine but whose AMF3 inside is cut short.
  Bytes cut(plain.begin(), plain.end() - 3);
  // The zlib layer has nothing to object to here, so the error has to come from the AMF3 reader.
  EXPECT_THROW(codec::decodeBlob(codec::zlibCompress(cut)), rt::Error);
}

TEST(Blob, CapsDecompressionBombs) {
  // 8 MiB of zeros shrink to less than 20000 bytes, so the compressed size says little about the
  // memory needed, and the output has to be limited.
  Bytes zeros(size_t{8} << 20, 0);
  Bytes bomb = codec::zlibCompress(zeros);
  EXPECT_LT(bomb.size(), size_t{20000});
  EXPECT_EQ(uncompressError(bomb, size_t{1} << 20), "zlib: uncompressed data larger than 1048576 bytes");
  // With the limit raised to the full size the same data unpacks, so it was the limit that stopped
  // it before.
  EXPECT_EQ(codec::zlibUncompress(bomb, zeros.size()).size(), zeros.size());
}

TEST(Blob, UncompressInPlaceLeavesBufferOnFailure) {
  Bytes plain = codec::encodeAmf3(Value::array({1, 2}));
  Bytes buffer = codec::zlibCompress(plain);
  codec::zlibUncompressInPlace(buffer);
  EXPECT_EQ(buffer, plain);
  // Decoding the same buffer again fails, and leaves it as it is.
  EXPECT_THROW(codec::zlibUncompressInPlace(buffer), rt::Error);
  // The plain bytes start with 09, which is no zlib header, so the second call fails. The buffer
  // may be replaced only after unpacking has succeeded.
  EXPECT_EQ(buffer, plain);
}

}  // namespace

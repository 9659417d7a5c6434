/*
 * Pins down how the dynamic Value behaves: which kinds it reports, how containers are shared
 * between copies, what reads and writes do on a wrong kind or key, how it converts to and from
 * text and numbers, and how the equality and deep-copy functions treat it. The tests keep no state
 * between them, so their order does not matter. Conversions and equality run as tables of cases
 * through one loop, so a new rule there is usually one more row.
 */
#include "codec/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/error.h"

using codec::Kind;
using codec::Value;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(Value, KindsAndIntOrigin) {
  EXPECT_TRUE(Value().isUndefined());
  EXPECT_TRUE(Value(nullptr).isNull());
  EXPECT_TRUE(Value().isAbsent());
  EXPECT_TRUE(Value::null().isAbsent());
  EXPECT_TRUE(Value(true).isBoolean());
  EXPECT_TRUE(Value(3).isInt());
  EXPECT_TRUE(Value(int64_t{1} << 40).isInt());
  EXPECT_FALSE(Value(3.0).isInt());
  EXPECT_TRUE(Value(3.0).isNumber());
  // Whether a double becomes an int depends on the way in: Value(3.0) stays a plain number, while
  // Value::integer turns a whole 4.0 into an int and leaves 4.5 a number.
  EXPECT_TRUE(Value::integer(4.0).isInt());
  EXPECT_FALSE(Value::integer(4.5).isInt());
  EXPECT_TRUE(Value("a").isString());
  EXPECT_TRUE(Value(std::string("a")).isString());
  EXPECT_TRUE(Value::array().isArray());
  EXPECT_TRUE(Value::array().isContainer());
  EXPECT_TRUE(Value::vector("Number").isVector());
  // Vectors and instances hold data too, yet isContainer is false for them, so it cannot stand in
  // for "has elements or fields".
  EXPECT_FALSE(Value::vector("Number").isContainer());
  EXPECT_TRUE(Value::object().isObject());
  EXPECT_TRUE(Value::instance("world.Part").isInstance());
  EXPECT_FALSE(Value::instance("world.Part").isContainer());
}

TEST(Value, ClassNames) {
  EXPECT_EQ(Value::object().className(), "Object");
  EXPECT_EQ(Value::array().className(), "Array");
  EXPECT_EQ(Value::vector("Number").className(), "Vector.<Number>");
  EXPECT_EQ(Value::instance("game.Thing").className(), "game.Thing");
  EXPECT_EQ(Value(5).className(), "int");
  EXPECT_EQ(Value(5.5).className(), "Number");
  EXPECT_EQ(Value("x").className(), "String");
}

TEST(Value, CopiesShareContainers) {
  Value a = Value::object();
  // Copying a Value copies a reference to its object, so the write through b is seen through a.
  Value b = a;
  b.set("k", 1);
  EXPECT_EQ(a.get("k").asNumber(), 1);
  EXPECT_TRUE(a.sameObject(b));
  Value list = Value::array({1, 2});
  Value alias = list;
  alias.push(3);
  EXPECT_EQ(list.size(), 3u);
  // sameObject compares identity: two empty objects made separately are different.
  EXPECT_FALSE(Value::object().sameObject(Value::object()));
}

TEST(Value, MissingKeysAndHolesReadAsUndefined) {
  Value r = Value::object({{"a", 1}, {"n", nullptr}});
  EXPECT_TRUE(r.get("zzz").isUndefined());
  EXPECT_TRUE(r["n"].isNull());
  // A key that stores null still exists; has is what tells it from a missing key.
  EXPECT_TRUE(r.has("n"));
  EXPECT_FALSE(r.has("zzz"));
  Value l = Value::array();
  // Writing at index 3 of an empty array grows it to 4 elements, and the skipped 0 to 2 become
  // holes.
  l.set(3, "x");
  EXPECT_EQ(l.size(), 4u);
  EXPECT_TRUE(l[1].isUndefined());
  EXPECT_TRUE(l[-1].isUndefined());
  EXPECT_TRUE(l[99].isUndefined());
  EXPECT_EQ(l[3].asString(), "x");
  // Reading through a plain value never throws.
  EXPECT_TRUE(Value(5).get("a").isUndefined());
  EXPECT_TRUE(Value(5)[0].isUndefined());
}

TEST(Value, DefaultsForMissingOrNull) {
  // The fallback is for missing or null fields; 0, false and "" are real values and must win over
  // it.
  Value r = Value::object({{"n", nullptr}, {"zero", 0}, {"f", false}, {"s", ""}, {"t", "12.5"}});
  EXPECT_EQ(r.numberOr("n", 7), 7);
  EXPECT_EQ(r.numberOr("missing", 7), 7);
  EXPECT_EQ(r.numberOr("zero", 7), 0);
  EXPECT_EQ(r.boolOr("f", true), false);
  EXPECT_EQ(r.textOr("s", "d"), "");
  EXPECT_EQ(r.numberOr("t", 0), 12.5);
  // The text "12.5" is converted to a number first, then loses its fraction, giving 12.
  EXPECT_EQ(r.intOr("t", 0), 12);
  EXPECT_EQ(r.getOr("n", "x").asString(), "x");
  EXPECT_EQ(r.getOr("zero", "x").asNumber(), 0);
}

TEST(Value, WritersRejectWrongKinds) {
  EXPECT_THROW(Value(1).set("a", 1), rt::Error);
  EXPECT_THROW(Value::object().push(1), rt::Error);
  EXPECT_THROW(Value::array().set("a", 1), rt::Error);
  EXPECT_THROW(Value::array().set(-1, 1), rt::Error);
  // A write past the end fills the gap, so an index of 2 to the 40th would need over a trillion
  // elements; it has to throw instead of growing.
  EXPECT_THROW(Value::array().set(1LL << 40, 1), rt::Error);
  // asNumber checks the kind and does not convert, unlike toNumber.
  EXPECT_THROW(Value("x").asNumber(), rt::Error);
}

TEST(Value, RecordKeepsFirstInsertionOrderAndIndexesLargeRecords) {
  Value r = Value::object();
  for (int i = 0; i < 40; ++i) r.set("k" + std::to_string(i), i);
  // Setting an existing key replaces the value in its old place: the size stays 40 and the walk
  // below still meets k0 to k39 in order.
  r.set("k3", "again");
  ASSERT_EQ(r.size(), 40u);
  int i = 0;
  for (const auto& [k, v] : r.asRecord()) EXPECT_EQ(k, "k" + std::to_string(i++));
  EXPECT_EQ(r["k3"].asString(), "again");
  EXPECT_EQ(r["k39"].asNumber(), 39);
  EXPECT_TRUE(r.remove("k0"));
  EXPECT_FALSE(r.remove("k0"));
  // With the first entry gone, a remembered position for a later key would be off by one, so the
  // last key is looked up again.
  EXPECT_EQ(r["k39"].asNumber(), 39);
  EXPECT_TRUE(r["k0"].isUndefined());
}

TEST(Value, Truthiness) {
  struct Case { Value v; bool truthy; };
  // Text is false only when empty, so "0" and "false" are true, and so are empty arrays and
  // objects.
  const Case cases[] = {
      {Value(), false}, {Value(nullptr), false}, {Value(false), false}, {Value(0), false},
      {Value(-0.0), false}, {Value(kNaN), false}, {Value(""), false}, {Value(true), true},
      {Value(0.1), true}, {Value("0"), true}, {Value("false"), true}, {Value::array(), true},
      {Value::object(), true}, {Value(kInf), true},
  };
  for (const auto& c : cases) EXPECT_EQ(c.v.toBoolean(), c.truthy) << c.v.toText();
}

TEST(Value, NumberToText) {
  struct Case { double d; const char* text; };
  // The rows bracket the switch to exponents: plain digits below 1e21 and down to 1e-6, an
  // exponent from 1e21 up and at 1e-7. Minus zero loses its sign, and 0.1 + 0.2 keeps the 17
  // digits it needs to read back as the same double.
  const Case cases[] = {
      {0, "0"}, {-0.0, "0"}, {1, "1"}, {-1.5, "-1.5"}, {0.1, "0.1"}, {0.1 + 0.2, "0.30000000000000004"},
      {1e21, "1e+21"}, {123456789012345680000.0, "123456789012345680000"}, {1e-6, "0.000001"},
      {1e-7, "1e-7"}, {1.5e-7, "1.5e-7"}, {2147483647, "2147483647"}, {kNaN, "NaN"},
      {kInf, "Infinity"}, {-kInf, "-Infinity"}, {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"}, {100, "100"}, {0.5, "0.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(codec::numberToText(c.d), c.text);
}

TEST(Value, TextToNumber) {
  struct Case { const char* text; double d; };
  // Blank text counts as 0, outer spaces are ignored, and a number too large for a double becomes
  // infinity, not an error.
  const Case cases[] = {
      {"", 0}, {"  ", 0}, {" 12 ", 12}, {"-3.5", -3.5}, {"+4", 4}, {".5", 0.5}, {"5.", 5},
      {"1e3", 1000}, {"1E-2", 0.01}, {"0x1F", 31}, {"Infinity", kInf}, {"-Infinity", -kInf},
      {"1e400", kInf},
  };
  for (const auto& c : cases) EXPECT_EQ(codec::textToNumber(c.text), c.d) << c.text;
  // C's strtod would accept inf, nan, 0x1p3 and -0x10, and would stop early in "1a" or "1 2". Here
  // the whole text must be a number, and hex takes no sign.
  for (const char* bad : {"abc", "1a", "0x", "0xZ", "--1", "1e", ".", "inf", "nan", "1 2", "0x1p3", "-0x10"})
    EXPECT_TRUE(std::isnan(codec::textToNumber(bad))) << bad;
}

TEST(Value, Conversions) {
  EXPECT_TRUE(std::isnan(Value().toNumber()));
  EXPECT_EQ(Value(nullptr).toNumber(), 0);
  EXPECT_EQ(Value(true).toNumber(), 1);
  EXPECT_TRUE(std::isnan(Value::object().toNumber()));
  EXPECT_EQ(Value(3.9).toInt32(), 3);
  EXPECT_EQ(Value(-3.9).toInt32(), -3);
  // 4294967297 is 2 to the 32nd plus 1, and the conversion wraps modulo 2 to the 32nd.
  EXPECT_EQ(Value(4294967297.0).toInt32(), 1);
  EXPECT_EQ(Value().toText(), "undefined");
  EXPECT_EQ(Value(nullptr).toText(), "null");
  EXPECT_EQ(Value(false).toText(), "false");
  EXPECT_EQ(Value::object().toText(), "[object Object]");
  EXPECT_EQ(Value::instance("a.B").toText(), "[object a.B]");
  // Inside an array undefined and null print as nothing, and a nested array joins in with its own
  // commas.
  EXPECT_EQ(Value::array({1, Value(), nullptr, "x", Value::array({2, 3})}).toText(), "1,,,x,2,3");
  Value self = Value::array({1});
  self.push(self);
  // The array's second element is itself; it prints as nothing, which is what stops the recursion.
  EXPECT_EQ(self.toText(), "1,");
  self.clear();
}

TEST(Value, Equality) {
  Value obj = Value::object();
  struct Case { Value a, b; bool loose, strict; };
  // Loose equality turns text and booleans into numbers, so " 1.0 " equals 1 and "" equals 0.
  // Undefined and null equal each other but not 0. Containers are not converted: they match by
  // identity, so two arrays holding 1 differ.
  const Case cases[] = {
      {Value(), Value(nullptr), true, false},
      {Value(nullptr), Value(nullptr), true, true},
      {Value(), Value(0), false, false},
      {Value(nullptr), Value(0), false, false},
      {Value(1), Value(1.0), true, true},
      {Value(1), Value("1"), true, false},
      {Value(1), Value(" 1.0 "), true, false},
      {Value(1), Value(true), true, false},
      {Value(0), Value(""), true, false},
      {Value("a"), Value("a"), true, true},
      {Value("a"), Value("b"), false, false},
      {Value(kNaN), Value(kNaN), false, false},
      {obj, obj, true, true},
      {obj, Value::object(), false, false},
      {Value::array({1}), Value(1), false, false},
      {Value::array({1}), Value::array({1}), false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(codec::looseEquals(c.a, c.b), c.loose) << c.a.toText() << " == " << c.b.toText();
    // The operands are swapped as well, because the result must not depend on which side gets
    // converted.
    EXPECT_EQ(codec::looseEquals(c.b, c.a), c.loose) << c.b.toText() << " == " << c.a.toText();
    EXPECT_EQ(codec::strictEquals(c.a, c.b), c.strict) << c.a.toText() << " === " << c.b.toText();
  }
}

TEST(Value, DeepCopySharesNothingButKeepsAliasingAndCycles) {
  Value shared = Value::array({1, 2});
  Value src = Value::object({{"a", shared}, {"b", shared}, {"s", "t"}, {"u", Value()}});
  src.set("self", src);
  Value inst = Value::instance("world.Thing");
  inst.set("x", 4);
  src.set("inst", inst);
  src.set("vec", Value::vector("Number", {1.5}));

  Value copy = codec::deepCopy(src);
  EXPECT_TRUE(codec::deepEquals(copy.get("a"), shared));
  EXPECT_FALSE(copy.get("a").sameObject(shared));
  // One array stored under two keys must become one new array under two keys, not two copies.
  EXPECT_TRUE(copy.get("a").sameObject(copy.get("b")));
  EXPECT_TRUE(copy.get("self").sameObject(copy));
  EXPECT_TRUE(copy.has("u"));
  // An instance comes out as a plain object with the same fields, while a vector keeps its element
  // type.
  EXPECT_TRUE(copy.get("inst").isObject());
  EXPECT_EQ(copy.get("inst").get("x").asNumber(), 4);
  EXPECT_EQ(copy.get("vec").className(), "Vector.<Number>");
  copy.get("a").push(3);
  EXPECT_EQ(shared.size(), 2u);
  EXPECT_TRUE(codec::deepCopy(Value(nullptr)).isNull());
  src.remove("self");  // break the cycle so the test does not leak
  copy.remove("self");
}

TEST(Value, DeepEquals) {
  EXPECT_TRUE(codec::deepEquals(Value::object({{"a", Value::array({1, "x"})}}),
                                Value::object({{"a", Value::array({1.0, "x"})}})));
  EXPECT_FALSE(codec::deepEquals(Value::object({{"a", 1}}), Value::object({{"a", 2}})));
  EXPECT_FALSE(codec::deepEquals(Value::object({{"a", 1}}), Value::object({{"b", 1}})));
  // Both are empty, so it is the kind alone that makes them differ.
  EXPECT_FALSE(codec::deepEquals(Value::array(), Value::vector("int")));
  // Unlike the two equality operators, deepEquals takes NaN as equal to itself.
  EXPECT_TRUE(codec::deepEquals(Value(kNaN), Value(kNaN)));
}

}  // namespace

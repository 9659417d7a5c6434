/*
 * Pins the JSON reader and writer against each other: which texts are accepted, how values are
 * written, and what survives a round trip. Most tests parse a text, write the value compactly and
 * compare strings, so one table row checks both directions. Refusals go through errorOf, which
 * turns an rt::Error into its message and an accepted text into an empty string. Values with no
 * JSON form of their own are checked on the writing side alone.
 */
#include "codec/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "codec/amf3.h"
#include "runtime/error.h"

using codec::Value;

namespace {

std::string errorOf(std::string_view text) {
  try {
    codec::parseJson(text);
  } catch (const rt::Error& e) {
    return e.what();
  }
  return "";
}

TEST(Json, AcceptsExactlyOneValue) {
  // Each text is read and written back compactly.
  struct Case { const char* text; const char* written; };
  // The rows also fix choices beyond the grammar: a leading byte order mark is skipped, the last
  // of two equal keys wins, and -0 is written as 0. The pair d83d, de00 joins to 0x10000 + 0x3D *
  // 0x400 + 0x200 = U+1F600, written as four raw UTF-8 bytes.
  const Case cases[] = {
      {"null", "null"},
      {"true", "true"},
      {" \t\r\n false \n", "false"},
      {"0", "0"},
      {"-0", "0"},
      {"-12", "-12"},
      {"1.5e3", "1500"},
      {"1E-7", "1e-7"},
      {"0.1", "0.1"},
      {"123456789012", "123456789012"},
      {"\"\"", "\"\""},
      {"\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\"", "\"a\\\"b\\\\c/d\\b\\f\\n\\r\\t\""},
      {"\"\\u0041\\u00e9\\ud83d\\ude00\"", "\"A\xC3\xA9\xF0\x9F\x98\x80\""},
      {"\"\\u0001\"", "\"\\u0001\""},
      {"[]", "[]"},
      {"{}", "{}"},
      {"[1,[2,[]],{\"a\":null}]", "[1,[2,[]],{\"a\":null}]"},
      {"{\"a\":1,\"a\":2}", "{\"a\":2}"},
      {"\xEF\xBB\xBF{}", "{}"},
  };
  for (const auto& c : cases) {
    Value v;
    ASSERT_NO_THROW(v = codec::parseJson(c.text)) << c.text;
    EXPECT_EQ(codec::writeJson(v), c.written) << c.text;
  }
}

TEST(Json, RejectsAnythingElse) {
  const char* bad[] = {
      "",          " ",          "nul",        "True",       "[1,]",        "{\"a\":1,}", "[1 2]",
      "{a:1}",     "{'a':1}",    "01",         "1.",         ".5",          "+1",         "0x10",
      "NaN",       "Infinity",   "-",          "1e",         "\"\\x41\"",   "\"a",        "\"\t\"",
      "[1]]",      "{} {}",      "1 2",        "[1] x",      "// c\n1",     "/* c */ 1",  "\"\\ud800\"",
      "\xFF",      "\"\xC3\"",   "1e400",      "-1e400",     "[",           "{\"a\"}",    "{\"a\":}",
  };
  for (const char* text : bad) {
    std::string e = errorOf(text);
    // rfind from position 0 is a prefix test. An accepted text gives an empty message, which has
    // no such prefix, so it fails here too.
    EXPECT_EQ(e.rfind("JSON: ", 0), 0u) << "accepted: " << text;
  }
  EXPECT_NE(errorOf("[1,]").find("line 1"), std::string::npos);
  EXPECT_NE(errorOf("1e400").find("number"), std::string::npos);
}

TEST(Json, CapsNesting) {
  // Exactly the limit must still read.
  std::string ok(codec::kMaxNestingDepth, '[');
  ok += std::string(codec::kMaxNestingDepth, ']');
  EXPECT_EQ(errorOf(ok), "");
  // The brackets are never closed, so this message shows that the depth is refused before the end
  // of the text is noticed.
  std::string deep(100000, '[');
  EXPECT_EQ(errorOf(deep), "JSON: values nested too deeply");
}

TEST(Json, KeepsIntegerOrigin) {
  // The spelling decides: 3 is an integer, 3.0 and 3e0 are not, though all equal 3. The last one
  // is 2^53 + 1, which a double cannot hold exactly, so only its being a number is checked.
  Value v = codec::parseJson("{\"i\":3,\"d\":3.0,\"e\":3e0,\"big\":9007199254740993}");
  EXPECT_TRUE(v["i"].isInt());
  EXPECT_FALSE(v["d"].isInt());
  EXPECT_FALSE(v["e"].isInt());
  EXPECT_EQ(v["d"].asNumber(), 3);
  EXPECT_TRUE(v["big"].isNumber());
}

TEST(Json, WritesTheProgressRecordShape) {
  Value flags = Value::array();
  for (int i = 0; i < 3; ++i) flags.push(i == 0);
  Value root = Value::object({{"latestCompletedLevel", -1}, {"completedLevels", flags}, {"saveID", "LOYW3V28-0-2N9C"}});
  std::string text = codec::writeJson(root);
  EXPECT_EQ(text, "{\"latestCompletedLevel\":-1,\"completedLevels\":[true,false,false],\"saveID\":\"LOYW3V28-0-2N9C\"}");
  EXPECT_TRUE(codec::deepEquals(codec::parseJson(text), root));
}

TEST(Json, WritesEveryKindSafely) {
  const double inf = std::numeric_limits<double>::infinity();
  Value inst = Value::instance("a.B");
  inst.set("x", 1);
  // The literal is split after \xFF because the b would otherwise be read as a further hex digit.
  Value root = Value::object({{"u", Value()}, {"n", nullptr}, {"nan", std::nan("")}, {"inf", inf},
                              {"list", Value::array({Value(), 2.5})}, {"inst", inst},
                              {"vec", Value::vector("int", {1, 2})}, {"bad", std::string("a\xFF" "b\xC3")},
                              {"ctl", std::string("\x1F\x7F", 2)}});
  // The undefined member u is left out, but an undefined list item becomes null so that later
  // items keep their index. The instance loses its class name, and each broken UTF-8 byte becomes
  // U+FFFD.
  EXPECT_EQ(codec::writeJson(root),
            "{\"n\":null,\"nan\":null,\"inf\":null,\"list\":[null,2.5],\"inst\":{\"x\":1},\"vec\":[1,2],"
            "\"bad\":\"a\xEF\xBF\xBD" "b\xEF\xBF\xBD\",\"ctl\":\"\\u001f\x7F\"}");
  EXPECT_NO_THROW(codec::parseJson(codec::writeJson(root)));
  EXPECT_EQ(codec::writeJson(Value()), "null");
}

TEST(Json, NumbersReadBackTheSame) {
  const double values[] = {0.1, 1.0 / 3, 2.0 / 3, 1e300, 1e-300, 123.456, -987654.321, 5e-324, 1e21, 4.35};
  for (double d : values) {
    std::string text = codec::writeJson(Value(d));
    // Exact comparison on purpose: the digits written must lead back to the very same double, even
    // for the smallest one, 5e-324.
    EXPECT_EQ(codec::parseJson(text).asNumber(), d) << text;
  }
  EXPECT_EQ(codec::writeJson(Value(100.0)), "100");
  EXPECT_EQ(codec::writeJson(Value(1e21)), "1e+21");
}

TEST(Json, RefusesCycles) {
  Value a = Value::array();
  a.push(a);
  EXPECT_THROW(codec::writeJson(a), rt::Error);
  // Breaks the cycle so that the array can be freed.
  a.clear();
  // Aliasing without a cycle is fine: the shared value is written twice.
  Value shared = Value::object({{"k", 1}});
  EXPECT_EQ(codec::writeJson(Value::array({shared, shared})), "[{\"k\":1},{\"k\":1}]");
}

}  // namespace

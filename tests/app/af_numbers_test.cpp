/*
 * Checks the parts of AF outside geometry: ids, rounding, random draws, copies, list searches,
 * small texts and opening addresses. Ids and random pools depend on class-wide state, a clock and
 * a random source, so the tests that expect fixed results from them use a fixture that resets the
 * state and scripts both sources. What AF traces is caught by a TraceCapture in scope and compared
 * by line. A change in how many random values a call draws, or in what order, shifts the scripted
 * results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/AF.h"
#include "runtime/clock.h"
#include "runtime/trace.h"
#include "support/recording_host.h"

using codec::Value;

namespace {

// Fixed clock and a scripted random sequence for the class-wide state.
class AFTest : public ::testing::Test {
 protected:
  // Without the reset, the counter inside an id and a half-used pool would carry over, and
  // expected values would depend on test order.
  void SetUp() override {
    AF::resetStateForTests();
    rt::setTimeSource([this] { return static_cast<double>(clock_); });
    AF::setRandom([this] {
      // The script starts again when it runs out, and an empty script gives 0.0 on each draw.
      double r = randoms_.empty() ? 0.0 : randoms_[next_ % randoms_.size()];
      ++next_;
      return r;
    });
  }
  // Both lambdas hold a pointer to this fixture, so they must be taken out before it is destroyed.
  void TearDown() override {
    rt::setTimeSource({});
    AF::setRandom({});
    AF::resetStateForTests();
  }
  // A random real that the id cuts to exactly n.
  static double randomFor(double n) { return (n + 0.5) / 2147483647.0; }

  int64_t clock_ = 1700000000000;
  std::vector<double> randoms_;
  size_t next_ = 0;
};

// --- unique ids ---------------------------------------------------------------

TEST_F(AFTest, UniqueIdFormat) {
  struct Case {
    int64_t time;
    double random;
    const char* id;
  };
  // The middle part counts on from row to row, as the state is reset once per test and not per
  // row. 123456 is 2N9C in base 36: 2 * 46656 + 23 * 1296 + 9 * 36 + 12.
  const Case cases[] = {
      {1700000000000, randomFor(123456), "LOYW3V28-0-2N9C"},
      {1700000000000, 0.0, "LOYW3V28-1-0"},
      {78364164096, 0.9999999999999999, "10000000-2-ZIK0ZI"},  // 36^7 ms; largest random
      {0, randomFor(35), "0-3-Z"},
  };
  for (const Case& c : cases) {
    clock_ = c.time;
    randoms_ = {c.random};
    next_ = 0;
    EXPECT_EQ(AF::getUniqueID(), c.id);
  }
}

TEST_F(AFTest, UniqueIdCounterRunsInBase36) {
  std::vector<std::string> ids;
  // 37 ids are just enough to see the first carry, from Z at index 35 to 10 at index 36.
  for (int i = 0; i < 37; ++i) ids.push_back(AF::getUniqueID());
  std::regex shape("[0-9A-Z]+-[0-9A-Z]+-[0-9A-Z]+");
  for (const std::string& id : ids) EXPECT_TRUE(std::regex_match(id, shape)) << id;
  EXPECT_EQ(ids[0], "LOYW3V28-0-0");
  EXPECT_EQ(ids[35], "LOYW3V28-Z-0");
  EXPECT_EQ(ids[36], "LOYW3V28-10-0");
  // Same millisecond and same random draw: the counter alone keeps them apart.
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
}

// Runs without the fixture and its scripts. Many of the calls can fall in the same millisecond, so
// the clock alone would not keep the ids apart.
TEST(AFUniqueId, RealClockAndRandomGiveDistinctIds) {
  std::set<std::string> ids;
  for (int i = 0; i < 1000; ++i) ids.insert(AF::getUniqueID());
  EXPECT_EQ(ids.size(), 1000u);
}

// --- rounding -----------------------------------------------------------------

TEST(AFRounding, HalvesGoUp) {
  struct Case {
    double n;
    int places;
    double expected;
  };
  // Halves go towards plus infinity, so 2.5 gives 3 but -2.5 gives -2. Negative places round to
  // the left of the point: 250 is 2.5 hundreds, which becomes 3 and then 300.
  const Case cases[] = {
      {1.25, 1, 1.3},   {-2.5, 0, -2},  {2.5, 0, 3},      {-0.5, 0, 0},   {250, -2, 300},
      {-250, -2, -200}, {1.005, 2, 1},  // 1.005 * 100 lands just below the half
      {3.14159, 2, 3.14}, {0, 3, 0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(AF::getRoundedNumber(c.n, c.places), c.expected) << c.n << " to " << c.places;
  }
}

// A plain floor(n + 0.5) fails here. The sum 0.49999999999999994 + 0.5 already rounds to 1, and
// for 4503599627370497, which is 2^52 + 1, adding 0.5 lands on the next even number.
TEST(AFRounding, ExactNextToTheHalfAndForLargeWholeNumbers) {
  // Compared exactly: each wrong answer is a single step of the real away.
  EXPECT_EQ(AF::getRoundedNumber(0.49999999999999994, 0), 0);
  EXPECT_EQ(AF::getRoundedNumber(-0.5000000000000001, 0), -1);
  EXPECT_EQ(AF::getRoundedNumber(4503599627370497.0, 0), 4503599627370497.0);
  EXPECT_EQ(AF::round(4503599627370497.0, 1), 4503599627370497.0);
  EXPECT_EQ(AF::getRoundedNumber(-4503599627370497.0, 0), -4503599627370497.0);
  EXPECT_TRUE(std::isnan(AF::getRoundedNumber(NAN, 0)));
  EXPECT_EQ(AF::getRoundedNumber(INFINITY, 0), INFINITY);
}

TEST(AFRounding, Steps) {
  // With no step given, round works in tens: -15 is -1.5 steps, which goes up to -1 and gives -10.
  EXPECT_EQ(AF::round(-15), -10);
  EXPECT_EQ(AF::round(15), 20);
  EXPECT_EQ(AF::round(7, 5), 5);
  // The default resolution is a half: 1.25 is 2.5 steps, which goes up to 3 and gives 1.5.
  EXPECT_EQ(AF::roundByResolution(1.25), 1.5);
  EXPECT_EQ(AF::roundByResolution(-1.25), -1);
  // In doubles 3 * 0.1 is slightly more than 0.3. The plain form keeps that error, and the Fixed
  // form must return the very double written as 0.3.
  EXPECT_EQ(AF::roundByResolution(0.3, 0.1), 3 * 0.1);
  EXPECT_GT(AF::roundByResolution(0.3, 0.1), 0.3);
  EXPECT_EQ(AF::roundByResolutionFixed(0.3, 0.1), 0.3);
  EXPECT_EQ(AF::roundByResolutionFixed(0.7, 0.1), 0.7);
}

// --- random pools -------------------------------------------------------------

TEST_F(AFTest, RandomPoolGivesEachNumberOncePerRun) {
  randoms_ = {0.71, 0.13, 0.5, 0.99, 0.02, 0.4};
  // Five draws use up one pool, so no number may come twice before all five have come.
  for (int run = 0; run < 4; ++run) {
    std::set<double> seen;
    for (int i = 0; i < 5; ++i) seen.insert(AF::takeRandomNumber(5));
    EXPECT_EQ(seen, (std::set<double>{0, 1, 2, 3, 4}));
  }
}

// A shuffle that goes from the last slot down and swaps each with slot floor(r * slots left) turns
// 0, 1, 2 into 1, 2, 0 for the values 0.0, 0.0, and into 0, 2, 1 for 0.4, 0.6. Another way of
// shuffling would need another script.
TEST_F(AFTest, RandomPoolNeverRepeatsAcrossARefill) {
  // First pool shuffled to 1,2,0 (given out from the back: 0,2,1); the
  // second shuffles to 0,2,1, which would give 1 again first, so its ends
  // are swapped.
  randoms_ = {0.0, 0.0, 0.4, 0.6};
  std::vector<double> out;
  for (int i = 0; i < 6; ++i) out.push_back(AF::takeRandomNumber(3));
  EXPECT_EQ(out, (std::vector<double>{0, 2, 1, 0, 2, 1}));
}

TEST_F(AFTest, RandomPoolSmallSizes) {
  randoms_ = {0.3, 0.8, 0.6, 0.1};
  // With a single number a repeat cannot be avoided, so the rule against repeats across a refill
  // has to give way.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(AF::takeRandomNumber(1), 0);
  double previous = AF::takeRandomNumber(2);
  // Each pool holds both numbers and a refill may not repeat the last one, which leaves only
  // strict alternation.
  for (int i = 0; i < 9; ++i) {
    double next = AF::takeRandomNumber(2);
    EXPECT_EQ(next, 1 - previous);
    previous = next;
  }
  // Zero, negative, fractional, NaN and infinite counts give NaN instead of a pool.
  for (double bad : {0.0, -3.0, 2.5, std::nan(""), HUGE_VAL}) EXPECT_TRUE(std::isnan(AF::takeRandomNumber(bad)));
}

TEST_F(AFTest, RandomMinMaxAndShuffle) {
  randoms_ = {0.0, 0.5, 0.9999};
  // Each call uses the next scripted value: 2 + 0.0 * 2 = 2, then 2 + 0.5 * 2 = 3. The upper end
  // is never reached.
  EXPECT_EQ(AF::randomMinMax(2, 4), 2);
  EXPECT_EQ(AF::randomMinMax(2, 4), 3);
  EXPECT_LT(AF::randomMinMax(2, 4), 4);

  AF::setRandom({});
  Value list = Value::array({1, 2, 3, 4, 5, 6});
  // A second handle on the same list, to show that the shuffle works in place.
  Value same = list;
  AF::shuffleArray(list);
  EXPECT_TRUE(same.sameObject(list));
  ASSERT_EQ(list.size(), 6u);
  std::set<double> items;
  for (const Value& v : list.asList()) items.insert(v.toNumber());
  EXPECT_EQ(items, (std::set<double>{1, 2, 3, 4, 5, 6}));
}

// --- copies and list tests ----------------------------------------------------

TEST(AFCopy, DeepCopyKeepsAliasingAndSharesNothing) {
  Value shared = Value::array({1, "two"});
  Value source = Value::object({{"a", shared}, {"b", shared}, {"n", Value::null()}, {"u", Value()}});
  // The record now contains itself, so a copy that kept no note of what it had already copied
  // would never end.
  source.set("self", source);
  Value copy = AF::getObjectCopy(source);

  EXPECT_FALSE(copy.sameObject(source));
  EXPECT_TRUE(copy.get("a").sameObject(copy.get("b")));
  EXPECT_FALSE(copy.get("a").sameObject(shared));
  EXPECT_TRUE(copy.get("self").sameObject(copy));
  EXPECT_TRUE(copy.get("n").isNull());
  EXPECT_TRUE(codec::deepEquals(copy, source));

  copy.get("a").push(3);
  EXPECT_EQ(shared.size(), 2u);
  // Both trees hold themselves, and clearing them breaks those loops.
  codec::clearTree(source);
  codec::clearTree(copy);
}

TEST(AFCopy, InstancesComeBackAsPlainRecordsAndNullAsNull) {
  Value part = Value::instance("world.VektPartBody");
  part.set("x", 3);
  Value copy = AF::getObjectCopy(part);
  EXPECT_TRUE(copy.isObject());
  EXPECT_EQ(copy.get("x").toNumber(), 3);
  EXPECT_TRUE(AF::getObjectCopy(Value::null()).isNull());
}

// The virtual destructor makes the type polymorphic. Without it, typeid through a Base reference
// would report Base even for a Derived object.
struct Base {
  virtual ~Base() = default;
};
struct Derived : Base {};

TEST(AFClass, ExactClassOnly) {
  auto derived = std::make_shared<Derived>();
  std::shared_ptr<Base> asBase = derived;
  EXPECT_EQ(AF::getClassFromObject(asBase), typeid(Derived));
  EXPECT_NE(AF::getClassFromObject(asBase), typeid(Base));
  EXPECT_EQ(AF::getClassFromObject(Base{}), typeid(Base));
  // An empty pointer has no object to ask, and typeid on a dereferenced null pointer to such a
  // type throws, so void is the answer for it.
  EXPECT_EQ(AF::getClassFromObject(std::shared_ptr<Base>()), typeid(void));
  EXPECT_EQ(AF::getClassFromObject(Value::object()), "Object");
  EXPECT_EQ(AF::getClassFromObject(Value::instance("game.MorvaneBody")), "game.MorvaneBody");
}

TEST(AFLists, AnyNull) {
  Value holed = Value::array({1});
  holed.set(2, 3);  // index 1 is a hole
  struct Case {
    Value list;
    bool expected;
  };
  // 0, false, the empty text and NaN are values and not null, while undefined and holes do count
  // as null.
  const Case cases[] = {
      {Value::array(), false},
      {Value::array({0, false, "", NAN}), false},
      {holed, true},
      {Value::array({1, Value::null()}), true},
      {Value::array({Value(), 1}), true},
  };
  for (const Case& c : cases) EXPECT_EQ(AF::anyNull(c.list), c.expected) << c.list.toText();

  int body = 0;
  EXPECT_FALSE(AF::anyNull({&body, &body}));
  EXPECT_TRUE(AF::anyNull({&body, nullptr}));
}

TEST(AFLists, FindElementIndexUsesLooseEquality) {
  Value record = Value::object();
  Value list = Value::array({"a", "1", record, Value::null()});
  // The number 1 matches the text at index 1, and undefined matches the null at index 3. Records
  // match by identity, so another empty record is not found. The answer for that is NaN, which a
  // caller can only detect with isnan, not by comparing.
  EXPECT_EQ(AF::findElementIndex(list, 1), 1);
  EXPECT_EQ(AF::findElementIndex(list, "a"), 0);
  EXPECT_EQ(AF::findElementIndex(list, record), 2);
  EXPECT_TRUE(std::isnan(AF::findElementIndex(list, Value::object())));
  EXPECT_EQ(AF::findElementIndex(list, Value()), 3);
  EXPECT_TRUE(std::isnan(AF::findElementIndex(list, "b")));
}

// --- small texts --------------------------------------------------------------

TEST(AFTexts, TuplesSymbolsAndLogs) {
  // Numbers without a word of their own, 0 and negatives among them, fall back to the number
  // followed by -tuple.
  const std::pair<int, const char*> tuples[] = {{1, "single"},    {6, "hextuple"}, {12, "duodecuple"},
                                                {100, "centuple"}, {13, "13-tuple"}, {0, "0-tuple"},
                                                {-2, "-2-tuple"}};
  for (const auto& [n, word] : tuples) EXPECT_EQ(AF::getTuple(n), word);
  EXPECT_EQ(AF::getSymbolString(0), "");
  EXPECT_EQ(AF::getSymbolString(-1, "x"), "");
  EXPECT_EQ(AF::getSymbolString(3), "   ");
  EXPECT_EQ(AF::getSymbolString(2, "ab"), "abab");
  EXPECT_DOUBLE_EQ(AF::getLogX(1000), 3);
  EXPECT_DOUBLE_EQ(AF::getLogX(8, 2), 3);
  EXPECT_EQ(AF::getLogX(0), -INFINITY);
  EXPECT_TRUE(std::isnan(AF::getLogX(-1)));
  EXPECT_EQ(AF::getJSON(Value::object({{"a", Value::array({1, true})}})), R"({"a":[1,true]})");
  EXPECT_EQ(AF::toString(), "Additional Functions");
}

TEST(AFTexts, ObjectTree) {
  rt::TraceCapture capture;
  AF::printObjectTree(5.5);
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"5.5=Number{", "not array, object or vector", "}"}));

  capture.clear();
  Value tree = Value::object({{"a", 1}, {"list", Value::array({"x", Value::object({{"k", true}})})}});
  // Members of the root are indented by three spaces and each deeper level by two more, so k ends
  // up at seven.
  AF::printObjectTree(tree, "root");
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{
                                 "root=Object{",
                                 "   a=1",
                                 "   list=Array",
                                 "     0=x",
                                 "     1=[object Object]",
                                 "       k=true",
                                 "}",
                             }));

  // Nested calls (a tab space and no name) print no braces.
  capture.clear();
  AF::printObjectTree(Value::array({1}), "", "  ");
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"     0=1"}));
}

TEST(AFTexts, ObjectTreeOfACycleEnds) {
  rt::TraceCapture capture;
  Value loop = Value::object();
  loop.set("me", loop);
  // A record that meets itself again is named but not entered a second time.
  AF::printObjectTree(loop, "loop");
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"loop=Object{", "   me=Object", "}"}));
  loop.remove("me");
}

// --- opening addresses ---------------------------------------------------------

TEST(AFOpenURL, OnlyWebAddressesReachTheHostAsTheyAre) {
  struct Case {
    std::string url;
    bool opens;
  };
  // The scheme is matched without regard to case, and a host name must follow the two slashes.
  // Spaces and line breaks make the address refused; they are not trimmed away.
  const std::vector<Case> cases = {
      {"https://morvanis.test/more?game=1&from=menu", true},
      {"HTTP://morvanis.test", true},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"ftp://morvanis.test/", false},
      {"mailto:someone@morvanis.test", false},
      {"httpx://morvanis.test", false},
      {" https://morvanis.test", false},
      {"https://morvanis.test/a b", false},
      {"https://morvanis.test/\n--help", false},
      {"https://", false},
      {"http:///etc/passwd", false},
      {"", false},
  };
  test::RecordingHost host;
  test::HostedAddresses hosted(host);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // The host lives across all rows, so what the row before opened has to be cleared, while the
    // trace capture is new each time.
    host.opened.clear();
    rt::TraceCapture trace;
    AF::openURL(c.url);
    if (c.opens) {
      EXPECT_EQ(host.opened, std::vector<std::string>{c.url});
      EXPECT_TRUE(trace.lines().empty());
    } else {
      EXPECT_TRUE(host.opened.empty());
      ASSERT_EQ(trace.lines().size(), 1u);
      EXPECT_EQ(trace.lines()[0].rfind("error: not opening", 0), 0u) << trace.lines()[0];
      // Even the refused address that contains a line break must be reported on one line.
      EXPECT_EQ(trace.lines()[0].find('\n'), std::string::npos);
    }
  }
}

TEST(AFOpenURL, WithNothingHostingTheAddressIsOnlyTraced) {
  // If an earlier test had left its host in place, the address would go there and the expected
  // trace would not appear.
  ASSERT_EQ(rt::addressHost(), nullptr);
  rt::TraceCapture trace;
  AF::openURL("https://morvanis.test/");
  EXPECT_EQ(trace.lines(), std::vector<std::string>{"open address (nothing hosting): https://morvanis.test/"});
}

}  // namespace

// A huge pool cannot be held: refused with a trace, not an endless allocation.
TEST_F(AFTest, RandomPoolRefusesAHugeCount) {
  // Both counts are whole numbers above zero, so it is their size alone that is refused, with one
  // trace line per call.
  rt::TraceCapture trace;
  EXPECT_TRUE(std::isnan(AF::takeRandomNumber(1e12)));
  EXPECT_TRUE(std::isnan(AF::takeRandomNumber(1e300)));
  EXPECT_EQ(trace.lines().size(), 2u);
}

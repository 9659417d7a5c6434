/*
 * Checks conversions from double to whole numbers at and beyond the limits of the target type,
 * then the trace helper that folds a repeated line into counts. The conversions must give a
 * defined result for every input, since a plain cast of NaN or an out-of-range double is undefined
 * in C++.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/numbers.h"
#include "runtime/trace.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Numbers, ConversionsToWholeNumbersStayInRange) {
  // Halves round away from zero, so -2.5 gives -3. The value 2147483647.5 truncates into range,
  // but rounding it up would pass INT32_MAX.
  struct Case {
    double v;
    int clamped, floored, ceiled, rounded;
  } cases[] = {
      {2.7, 2, 2, 3, 3},
      {-2.7, -2, -3, -2, -3},
      {-2.5, -2, -3, -2, -3},
      {3e9, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
      {-3e9, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN},
      {1e300, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
      {kInf, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
      {-kInf, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN},
      {kNaN, 0, 0, 0, 0},
      {2147483647.5, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rt::clampToInt(c.v), c.clamped) << c.v;
    EXPECT_EQ(rt::floorToInt(c.v), c.floored) << c.v;
    EXPECT_EQ(rt::ceilToInt(c.v), c.ceiled) << c.v;
    EXPECT_EQ(rt::roundToInt(c.v), c.rounded) << c.v;
  }
  // The fourth argument is the result for NaN; here it is 8, where the table above expects 0
  // without it.
  EXPECT_EQ(rt::clampToInt(kNaN, 1, 8, 8), 8);
  EXPECT_EQ(rt::clampToInt(500, 1, 8), 8);
  EXPECT_EQ(rt::clampToInt64(1e30, 0, int64_t{1} << 40), int64_t{1} << 40);
  EXPECT_EQ(rt::clampToInt64(kNaN, 0, 10), 0);
}

TEST(RepeatTrace, ARepeatingLineIsTracedOnceWithACount) {
  rt::TraceCapture trace;
  rt::RepeatTrace errors;
  // The first call prints the line and the other 119 count as repeats, reported at 10 and at 100.
  for (int frame = 0; frame < 120; ++frame) errors.trace("error: stuck");
  // Settling prints the final count, so the next lines start with nothing pending.
  errors.settle();
  errors.trace("error: other");
  errors.trace("error: again");
  EXPECT_EQ(trace.lines(), (std::vector<std::string>{
                               "error: stuck",
                               "(the line above repeated 10 times so far)",
                               "(the line above repeated 100 times so far)",
                               "(the line above repeated 119 times in all)",
                               "error: other",
                               "error: again",
                           }));
}

}  // namespace

/*
 * Checks how FunctionProcessor spreads queued jobs over calls of update(). The clock is moved by
 * the jobs themselves, so the length of a slice is exact and does not depend on the machine.
 * update() returns true only when it finds the queue empty; the call that runs the last job still
 * returns false, which is why the tests call it once more at the end. Both counters keep growing
 * for the life of the processor and do not restart when the queue runs dry.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/trace.h"
#include "store/FunctionProcessor.h"

namespace {

// A clock that only moves when a job says so.
struct FakeClock {
  // Starting away from zero shows that slice times are differences between readings and not the
  // readings themselves.
  int64_t now = 1000;
  FunctionProcessor::Clock fn() {
    // The returned clock points back at this object, so a FakeClock must be declared before the
    // processor that uses it and outlive it.
    return [this] { return now; };
  }
};

TEST(FunctionProcessor, EmptyQueueReportsEmptyAndTracesNothing) {
  rt::TraceCapture trace;
  FunctionProcessor fp(30);
  EXPECT_TRUE(fp.update());
  EXPECT_TRUE(trace.lines().empty());
  EXPECT_EQ(fp.getProcessedCount(), 0);
  EXPECT_EQ(fp.getTotalCount(), 0);
}

TEST(FunctionProcessor, OnePooledCall) {
  rt::TraceCapture trace;
  FakeClock clock;
  FunctionProcessor fp(30, clock.fn());
  int runs = 0;
  fp.addFunction([&] { ++runs; });
  EXPECT_FALSE(fp.update());
  EXPECT_EQ(runs, 1);
  // A slice that ran something writes one line; the empty update() below adds none.
  EXPECT_EQ(trace.lines(), (std::vector<std::string>{"processed time: 0, functions left: 0"}));
  EXPECT_TRUE(fp.update());
  EXPECT_EQ(trace.lines().size(), 1u);
}

TEST(FunctionProcessor, SlicesRunWholeJobsUntilTheBudgetIsPassed) {
  // Each case: budget, cost of every job in ms, jobs run per slice.
  struct Case {
    int32_t budget;
    std::vector<int> cost;
    std::vector<int> perSlice;
    // Elapsed time at the end of each slice, overrun included. With budget 0 and costs 0, 0, 1, 0,
    // 1 the third job moves the clock to 1, past the budget, so the slice ends after three jobs;
    // the next runs the remaining two and also takes 1.
    std::vector<int> sliceTime;
  };
  const Case cases[] = {
      // 10 + 10 + 10 = 30 is still within the budget, so a fourth job runs and overruns.
      {30, {10, 10, 10, 10, 10, 10}, {4, 2}, {40, 20}},
      // A job longer than the budget runs alone and is never cut.
      {30, {100, 5, 5}, {1, 2}, {100, 10}},
      // Budget 0: jobs go on while the clock still reads the start.
      {0, {0, 0, 1, 0, 1}, {3, 2}, {1, 1}},
      // Negative budgets count as 0.
      {-5, {0, 0, 1, 0, 1}, {3, 2}, {1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.budget);
    rt::TraceCapture trace;
    FakeClock clock;
    FunctionProcessor fp(c.budget, clock.fn());
    EXPECT_GE(fp.getFrameUpdateTime(), 0);
    std::vector<int> order;
    for (std::size_t i = 0; i < c.cost.size(); ++i)
      fp.addFunction([&, i] {
        order.push_back(static_cast<int>(i));
        clock.now += c.cost[i];
      });
    int done = 0;
    for (std::size_t s = 0; s < c.perSlice.size(); ++s) {
      EXPECT_FALSE(fp.update());
      done += c.perSlice[s];
      EXPECT_EQ(fp.getProcessedCount(), done);
      EXPECT_EQ(fp.getTime(), c.sliceTime[s]);
      EXPECT_EQ(trace.lines().back(), "processed time: " + std::to_string(c.sliceTime[s]) +
                                          ", functions left: " + std::to_string(c.cost.size() - done));
    }
    EXPECT_TRUE(fp.update());
    EXPECT_EQ(order.size(), c.cost.size());
    for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], static_cast<int>(i));
  }
}

// The clock stands still here, so the budget never ends a slice. Passing false for 'b' does: the
// slice of 'a' stops before it, and 'c' has to wait for the slice after it.
TEST(FunctionProcessor, UnpooledCallsRunAlone) {
  FakeClock clock;
  FunctionProcessor fp(30, clock.fn());
  std::vector<char> ran;
  fp.addFunction([&] { ran.push_back('a'); });
  fp.addFunction([&] { ran.push_back('b'); }, false);
  fp.addFunction([&] { ran.push_back('c'); });
  EXPECT_FALSE(fp.update());
  EXPECT_EQ(ran, (std::vector<char>{'a'}));
  EXPECT_FALSE(fp.update());
  EXPECT_EQ(ran, (std::vector<char>{'a', 'b'}));
  EXPECT_FALSE(fp.update());
  EXPECT_EQ(ran, (std::vector<char>{'a', 'b', 'c'}));
  EXPECT_TRUE(fp.update());
}

TEST(FunctionProcessor, CountsAndCallsQueuedLater) {
  FakeClock clock;
  FunctionProcessor fp(30, clock.fn());
  std::vector<int> ran;
  // The second call queues a further one from inside its run; it goes to the tail.
  fp.addFunction([&] { ran.push_back(1); clock.now += 40; });
  fp.addFunction([&] {
    ran.push_back(2);
    fp.addFunction([&] { ran.push_back(4); });
  });
  fp.addFunction([&] { ran.push_back(3); });
  EXPECT_FALSE(fp.update());
  EXPECT_EQ(fp.getProcessedCount(), 1);
  EXPECT_EQ(fp.getTotalCount(), 3);
  // Runs 2, 3 and the newly queued 4 in one slice, since none of them moves the clock. A job added
  // during a slice can therefore still run in that slice.
  EXPECT_FALSE(fp.update());
  EXPECT_EQ(fp.getTotalCount(), 4);
  EXPECT_EQ(fp.getProcessedCount(), 4);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(fp.update());

  // The totals carry on from the emptied queue: 5 queued and 4 processed until the next update().
  fp.addFunction([] {});
  EXPECT_EQ(fp.getTotalCount(), 5);
  EXPECT_EQ(fp.getProcessedCount(), 4);
  EXPECT_FALSE(fp.update());
  EXPECT_EQ(fp.getProcessedCount(), 5);
}

TEST(FunctionProcessor, AThrowingCallStaysAtTheHead) {
  rt::TraceCapture trace;
  FakeClock clock;
  FunctionProcessor fp(30, clock.fn());
  int attempts = 0;
  fp.addFunction([&] {
    if (++attempts == 1) throw std::runtime_error("boom");
  });
  // The exception passes through update() before the job is counted, removed or traced. The next
  // update() tries the same job again, and this time it succeeds.
  EXPECT_THROW(fp.update(), std::runtime_error);
  EXPECT_TRUE(trace.lines().empty());
  EXPECT_EQ(fp.getProcessedCount(), 0);
  EXPECT_FALSE(fp.update());
  EXPECT_EQ(attempts, 2);
  EXPECT_EQ(fp.getProcessedCount(), 1);
}

TEST(FunctionProcessor, DefaultBudget) {
  FunctionProcessor fp;
  EXPECT_EQ(fp.getFrameUpdateTime(), 25);
  fp.setFrameUpdateTime(-1);
  EXPECT_EQ(fp.getFrameUpdateTime(), 0);
}

}  // namespace

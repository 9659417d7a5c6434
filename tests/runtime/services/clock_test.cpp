/*
 * Drives the clock, the random generator and the frame-task queue, which are shared by the whole
 * process, and checks what they report. Each test first brings the state it uses to a known point:
 * it installs a time source, sets the time zone, seeds the generator or empties the queue.
 */
#include "runtime/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <set>

#include "runtime/frame_tasks.h"
#include "runtime/trace.h"
#include "runtime/error.h"

namespace {

TEST(Clock, FollowsAnInstalledTimeSource) {
  double now = 1700000000000.0;
  // The source reads now by reference, so changing the variable moves the clock. Installing it
  // also restarts the count since start.
  rt::setTimeSource([&] { return now; });
  EXPECT_EQ(rt::unixMilliseconds(), 1700000000000);
  EXPECT_EQ(rt::millisecondsSinceStart(), 0);
  now += 16.7;
  EXPECT_EQ(rt::millisecondsSinceStart(), 16);
  // Near 1.7e12 a double moves in steps of about 0.0002, so the difference is not exactly 16.7.
  EXPECT_NEAR(rt::preciseMillisecondsSinceStart(), 16.7, 1e-3);
  // Removes the lambda before now goes out of scope.
  rt::setTimeSource(nullptr);
  int64_t a = rt::millisecondsSinceStart();
  EXPECT_GE(a, 0);
  EXPECT_LT(a, 1000);
  EXPECT_GT(rt::unixMilliseconds(), 1600000000000);
}

TEST(Clock, LocalTimeFields) {
  std::string oldTz = getenv("TZ") ? getenv("TZ") : "";
  setenv("TZ", "UTC", 1);
  tzset();
  rt::LocalTime t = rt::localTime(1700000000123);  // 2023-11-14 22:13:20.123 UTC, a Tuesday
  EXPECT_EQ(t.year, 2023);
  EXPECT_EQ(t.month, 11);
  EXPECT_EQ(t.day, 14);
  EXPECT_EQ(t.hours, 22);
  EXPECT_EQ(t.minutes, 13);
  EXPECT_EQ(t.seconds, 20);
  EXPECT_EQ(t.milliseconds, 123);
  EXPECT_EQ(t.weekday, 2);
  // Seconds must round down, to -1 with 999 ms left over; rounding toward zero would give second 0
  // and -1 ms.
  rt::LocalTime before = rt::localTime(-1);  // the last millisecond of 1969
  EXPECT_EQ(before.year, 1969);
  EXPECT_EQ(before.milliseconds, 999);
  if (oldTz.empty()) unsetenv("TZ"); else setenv("TZ", oldTz.c_str(), 1);
  tzset();
}

TEST(Random, SeededSequenceRepeatsAndStaysInRange) {
  rt::seedRandom(42);
  std::vector<double> first;
  for (int i = 0; i < 1000; ++i) first.push_back(rt::random());
  rt::seedRandom(42);
  double sum = 0;
  std::set<double> distinct;
  for (int i = 0; i < 1000; ++i) {
    double r = rt::random();
    EXPECT_EQ(r, first[static_cast<size_t>(i)]);
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, 1.0);
    sum += r;
    distinct.insert(r);
  }
  // The mean of 1000 even draws strays by about 0.009, so 0.05 is a wide margin.
  EXPECT_NEAR(sum / 1000, 0.5, 0.05);
  EXPECT_GT(distinct.size(), 990u);
  rt::seedRandom(43);
  EXPECT_NE(rt::random(), first[0]);
}

TEST(FrameTasks, RunInOrderOnTheNextCallOnly) {
  rt::resetFrameTasks();
  std::vector<int> order;
  rt::postToFrameLoop([&] {
    order.push_back(1);
    rt::postToFrameLoop([&] { order.push_back(3); });  // waits for the next frame
  });
  rt::postToFrameLoop([&] { order.push_back(2); });
  EXPECT_TRUE(order.empty());
  rt::runFrameTasks();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  rt::runFrameTasks();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(FrameTasks, PollersRunEveryFrameAndFailuresAreTraced) {
  rt::resetFrameTasks();
  int polls = 0;
  int id = rt::addFramePoller([&] { ++polls; });
  bool after = false;
  rt::postToFrameLoop([] { throw rt::Error("broken callback"); });
  rt::postToFrameLoop([&] { after = true; });
  rt::TraceCapture trace;
  rt::runFrameTasks();
  rt::runFrameTasks();
  EXPECT_EQ(polls, 2);
  EXPECT_TRUE(after);
  // One line after two runs: the failed task is not run again, and it does not hold up the task
  // behind it.
  EXPECT_EQ(trace.lines(), (std::vector<std::string>{"error: broken callback"}));
  rt::removeFramePoller(id);
  rt::runFrameTasks();
  EXPECT_EQ(polls, 2);
}

}  // namespace

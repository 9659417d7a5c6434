// A queue of deferred calls run in per-frame time slices, so that the frame
// loop keeps drawing while long work (rasterising, decoding) is spread over
// many frames.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

class FunctionProcessor {
 public:
  // A call bound to its object and its arguments; the queue holds it (and so
  // its arguments) until it has returned.
  using Function = std::function<void()>;
  // Milliseconds; only differences are used.
  using Clock = std::function<int64_t()>;

  // A negative budget is taken as 0, so that every slice still runs a call.
  explicit FunctionProcessor(int32_t frameUpdateTime = 25, Clock clock = {});

  void addFunction(Function F, bool pool = true);

  // Runs one slice; true only when the queue was found empty.
  bool update();

  int32_t getProcessedCount() const { return totalCount - static_cast<int32_t>(List.size()); }
  int32_t getTotalCount() const { return totalCount; }
  void setFrameUpdateTime(int32_t frameUpdateTime = 25);
  int32_t getFrameUpdateTime() const { return frameUpdateTime; }
  // The length of the latest slice that ran calls, in ms.
  int32_t getTime() const { return time; }

  // The program's millisecond clock, which the queues use unless given another.
  static int64_t defaultClock();

 private:
  void runHead();

  int32_t frameUpdateTime = 30;
  int32_t time = 0;
  int32_t totalCount = 0;
  // A deque, because a running call may append to the queue: its own entry
  // must stay put while it runs.
  std::deque<Function> List;
  std::deque<bool> Pool;
  Clock clock;
};

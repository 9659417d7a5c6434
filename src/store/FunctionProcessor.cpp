/*
 * Runs queued calls in slices, one slice per update(), first in, first out. List and Pool are
 * parallel queues that must grow and shrink together, and totalCount less the length of List gives
 * the progress.
 */
#include "store/FunctionProcessor.h"

#include <algorithm>
#include <string>
#include <utility>

#include "runtime/clock.h"
#include "runtime/trace.h"

FunctionProcessor::FunctionProcessor(int32_t frameUpdateTime_, Clock clock_)
    : clock(clock_ ? std::move(clock_) : Clock(&FunctionProcessor::defaultClock)) {
  setFrameUpdateTime(frameUpdateTime_);
}

int64_t FunctionProcessor::defaultClock() { return rt::millisecondsSinceStart(); }

void FunctionProcessor::setFrameUpdateTime(int32_t frameUpdateTime_) {
  frameUpdateTime = std::max<int32_t>(0, frameUpdateTime_);
}

void FunctionProcessor::addFunction(Function F, bool pool) {
  List.push_back(std::move(F));
  Pool.push_back(pool);
  ++totalCount;
}

void FunctionProcessor::runHead() {
  // The entry leaves the queue only once the call has returned: a call that
  // throws stays at the head.
  List.front()();
  List.pop_front();
  Pool.pop_front();
}

bool FunctionProcessor::update() {
  if (List.empty()) return true;
  const int64_t start = clock();
  time = 0;
  auto elapsed = [&] { return static_cast<int32_t>(std::clamp<int64_t>(clock() - start, 0, INT32_MAX)); };
  // A pooled head shares its slice with the pooled calls behind it until the time is over the
  // budget: with 25 ms, a call that ends at 25 still lets another start. An unpooled one gets a
  // slice of its own.
  if (Pool.front()) {
    while (time <= frameUpdateTime && !List.empty() && Pool.front()) {
      runHead();
      time = elapsed();
    }
  } else {
    runHead();
    time = elapsed();
  }
  rt::trace("processed time: " + std::to_string(time) +
            ", functions left: " + std::to_string(List.size()));
  return false;
}

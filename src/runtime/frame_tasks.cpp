/*
 * Holds one process-wide list of one-shot tasks and one of standing pollers, both behind one
 * mutex. Posting and registering only store a function. The frame loop's call takes the tasks out,
 * copies the pollers, then runs both with the lock released.
 */
#include "runtime/frame_tasks.h"

#include "runtime/trace.h"

#include <exception>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace rt {
namespace {

struct State {
  std::mutex lock;
  std::vector<std::function<void()>> queued;
  std::vector<std::pair<int, std::function<void()>>> pollers;
  int nextId = 1;
};

State& state() {
  static State s;
  return s;
}

}  // namespace

void postToFrameLoop(std::function<void()> task) {
  State& s = state();
  std::lock_guard<std::mutex> g(s.lock);
  s.queued.push_back(std::move(task));
}

int addFramePoller(std::function<void()> poll) {
  State& s = state();
  std::lock_guard<std::mutex> g(s.lock);
  int id = s.nextId++;
  s.pollers.emplace_back(id, std::move(poll));
  return id;
}

void removeFramePoller(int id) {
  State& s = state();
  std::lock_guard<std::mutex> g(s.lock);
  std::erase_if(s.pollers, [id](const auto& p) { return p.first == id; });
}

void runFrameTasks() {
  State& s = state();
  std::vector<std::function<void()>> now;
  std::vector<std::pair<int, std::function<void()>>> pollers;
  {
    // The lock covers only the swap and the copy: a callback that posts a task or removes a poller
    // takes this same mutex and would deadlock if it were still held.
    std::lock_guard<std::mutex> g(s.lock);
    now.swap(s.queued);
    pollers = s.pollers;
  }
  // One failing callback must not swallow the others: trace it and go on.
  auto guarded = [](const std::function<void()>& fn) {
    try {
      if (fn) fn();
    } catch (const std::exception& e) {
      trace(std::string("error: ") + e.what());
    }
  };
  for (auto& task : now) guarded(task);
  for (auto& [id, poll] : pollers) guarded(poll);
}

void resetFrameTasks() {
  State& s = state();
  std::lock_guard<std::mutex> g(s.lock);
  s.queued.clear();
  // nextId keeps counting, so an id from before the reset cannot remove a later poller.
  s.pollers.clear();
}

}  // namespace rt

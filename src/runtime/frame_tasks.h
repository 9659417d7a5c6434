// Work handed to the frame loop: completions of file loads and sounds reach
// the game here, between frames and never inside the code that caused them.
//
// The frame driver calls runFrameTasks() once per frame, before the frame's
// own events. Tasks posted while it runs wait for the next call.
#pragma once

#include <functional>

namespace rt {

// Queues a task for the next runFrameTasks(). Safe to call from any thread.
void postToFrameLoop(std::function<void()> task);

// Adds a function that runFrameTasks() calls every time, after the queued
// tasks (a service that collects its own events, such as the sound mixer).
// Returns an id for removeFramePoller.
int addFramePoller(std::function<void()> poll);
void removeFramePoller(int id);

// Runs the tasks queued so far, in the order they were posted, then the
// pollers. Only on the frame loop's thread.
void runFrameTasks();

// Drops every queued task and poller (tests).
void resetFrameTasks();

}  // namespace rt

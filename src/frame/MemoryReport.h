// MORVANIS_MEMORY_REPORT=1 in the environment (in the browser, the page's
// address parameter memoryReport=1): the live bytes by owner, traced once
// the main menu has settled and once the first level played has run a
// second.
#pragma once

class Main;

class MemoryReport {
 public:
  MemoryReport();
  bool isOn() const { return on_; }
  // Called after every frame while on.
  void afterFrame(const Main* main);

 private:
  bool on_ = false;
  int menuFrames_ = 0;
  int levelFrames_ = 0;
};

// The frame-rate readout of builds with the showfps flag: a small text in the
// corner of a container, measured over half a second and renewed as often.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/display/events.h"
#include "runtime/display/sprite.h"
#include "runtime/display/text_field.h"

class DebugFPS {
 public:
  explicit DebugFPS(rt::DisplayObjectContainer& container);
  ~DebugFPS();
  DebugFPS(const DebugFPS&) = delete;
  DebugFPS& operator=(const DebugFPS&) = delete;

  const std::shared_ptr<rt::TextField>& getField() const { return field; }
  double getRate() const { return rate; }

 private:
  void update(rt::Event& e);

  std::shared_ptr<rt::TextField> field;
  rt::TextFormat format;
  int32_t countdown = 1;
  int64_t periodStart = 0;
  double rate = 0;
  rt::ScopedListener frameListener;
};

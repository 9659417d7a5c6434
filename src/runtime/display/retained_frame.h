// The frame the stage is drawn into, kept from one frame to the next: each
// frame redraws only the rectangles the damage tracker reports.
//
// With the check on (MORVANIS_RENDER_CHECK=1 in the environment, or
// setCheck) every frame is also drawn in full and compared; a single pixel
// of difference is a damage bug, reported with where it is, and the program
// stops, so that tests cannot pass over stale pixels.
//
// MORVANIS_RENDER_FULL=1 (or setFullRedraw) redraws every frame in full: the
// fallback, and the yardstick of the benchmarks.
#pragma once

#include <memory>
#include <vector>

#include "runtime/display/damage.h"
#include "runtime/display/still_layers.h"
#include "runtime/pixel_buffer.h"

namespace rt {

class RetainedFrame {
 public:
  RetainedFrame();

  // Brings framebuffer up to date with the stage. Everything is redrawn when
  // the framebuffer is new here or was written by someone else since.
  void render(const Stage& stage, PixelBuffer& framebuffer);
  // The rectangles that render changed (none when the picture stayed).
  const std::vector<PixelRect>& changed() const { return changed_; }

  void setCheck(bool on) { check_ = on; }
  bool check() const { return check_; }
  void setFullRedraw(bool on) { fullRedraw_ = on; }
  // Whether the last frame kept what lies below and above a lone moving object.
  bool keepsStillLayers() const { return still_.kept(); }

  // Whether the environment variable is set to something other than 0.
  static bool requested(const char* variable);

 private:
  void compareWithFullRender(const Stage& stage, const PixelBuffer& framebuffer);

  DamageTracker tracker_;
  StillLayers still_;
  std::vector<PixelRect> changed_;
  uint64_t targetId_ = 0, targetVersion_ = 0;
  bool check_;
  bool fullRedraw_;
  std::unique_ptr<PixelBuffer> full_;
  long frames_ = 0;
};

}  // namespace rt

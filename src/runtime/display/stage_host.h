// Drives a Stage from the platform backend: frames, pointer, keys and focus
// in, the rendered framebuffer out.
#pragma once

#include <functional>
#include <memory>

#include "runtime/display/retained_frame.h"
#include "runtime/display/stage.h"
#include "runtime/host.h"
#include "runtime/pixel_buffer.h"

namespace rt {

class StageHost : public HostClient {
 public:
  explicit StageHost(std::shared_ptr<Stage> stage);

  const std::shared_ptr<Stage>& stage() const { return stage_; }
  Host* host() const { return host_; }

  // Runs once in start(), after the stage knows the screen (full-screen size).
  std::function<void(Host&)> onStart;

  void start(Host& host) override;
  // One frame of the stage, then the picture.
  void frame() override;
  FrameView framebuffer() const override;
  double frameRate() const override { return stage_->frameRate(); }
  void pointer(PointerKind kind, double x, double y) override;
  void key(const KeyEvent& event) override;
  void focus(bool gained) override;

  // Renders the stage into the framebuffer now (frame() does this itself):
  // only what changed since the last render.
  void render();
  RetainedFrame& retainedFrame() { return retained_; }

 private:
  std::shared_ptr<Stage> stage_;
  Host* host_ = nullptr;
  std::shared_ptr<PixelBuffer> framebuffer_;
  RetainedFrame retained_;
};

}  // namespace rt

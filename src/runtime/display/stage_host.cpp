/*
 * Passes host input on to the stage and draws the stage into a framebuffer of the same size. A
 * frame advances the stage before rendering, so changes made by its listeners show in that same
 * picture. The view handed to the host points into the framebuffer and the changed list kept here,
 * both of which a later render may replace.
 */
#include "runtime/display/stage_host.h"

#include "runtime/memory.h"

namespace rt {

StageHost::StageHost(std::shared_ptr<Stage> stage) : stage_(std::move(stage)) {}

void StageHost::start(Host& host) {
  host_ = &host;
  ScreenInfo screen = host.screen();
  // A host that reports no screen size leaves the stage's own full-screen size in place.
  if (screen.fullScreenWidth > 0 && screen.fullScreenHeight > 0)
    stage_->setFullScreenSize(screen.fullScreenWidth, screen.fullScreenHeight);
  if (onStart) onStart(host);
}

void StageHost::frame() {
  stage_->advanceFrame();
  render();
}

void StageHost::render() {
  int w = stage_->stageWidth(), h = stage_->stageHeight();
  if (!PixelBuffer::validSize(w, h)) {
    // With no buffer, framebuffer() returns a default view.
    framebuffer_.reset();
    return;
  }
  if (!framebuffer_ || framebuffer_->width() != w || framebuffer_->height() != h) {
    const MemoryOwner owner("frame buffer");
    framebuffer_ = PixelBuffer::create(w, h, false, 0xFF000000u | stage_->color());
  }
  retained_.render(*stage_, *framebuffer_);
}

FrameView StageHost::framebuffer() const {
  FrameView v;
  if (!framebuffer_ || framebuffer_->isDisposed()) return v;
  // Read-only access: raw write access would count as a change of the frame.
  const PixelBuffer& frame = *framebuffer_;
  v.pixels = frame.pixels();
  v.changed = &retained_.changed();
  v.width = framebuffer_->width();
  v.height = framebuffer_->height();
  v.stride = framebuffer_->stride();
  return v;
}

void StageHost::pointer(PointerKind kind, double x, double y) {
  switch (kind) {
    case PointerKind::down: stage_->handlePointerDown(x, y); break;
    case PointerKind::up: stage_->handlePointerUp(x, y); break;
    case PointerKind::move: stage_->handlePointerMove(x, y); break;
  }
}

void StageHost::key(const KeyEvent& event) {
  // Set first, because the key event copies the modifiers.
  stage_->setModifiers(event.ctrl, event.shift, false);
  // A negative code becomes 0 instead of wrapping round to a huge unsigned value.
  auto code = static_cast<uint32_t>(event.keyCode < 0 ? 0 : event.keyCode);
  auto ch = static_cast<uint32_t>(event.charCode);
  if (event.down)
    stage_->handleKeyDown(code, ch);
  else
    stage_->handleKeyUp(code, ch);
}

void StageHost::focus(bool gained) {
  if (gained)
    stage_->handleActivate();
  else
    stage_->handleDeactivate();
}

}  // namespace rt

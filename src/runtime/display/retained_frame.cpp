/*
 * Redraws only what changed since the previous frame, on top of the pixels still in the
 * framebuffer. render asks the tracker for the changed rectangles, offers them to still_, and
 * draws the regions itself if that declines. This relies on the framebuffer being untouched
 * between calls, which its id and version reveal. An optional check draws each frame afresh as
 * well and aborts at the first difference.
 */
#include "runtime/display/retained_frame.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/display/render.h"
#include "runtime/display/stage.h"
#include "runtime/trace.h"

namespace rt {

RetainedFrame::RetainedFrame()
    : check_(requested("MORVANIS_RENDER_CHECK")), fullRedraw_(requested("MORVANIS_RENDER_FULL")) {}

bool RetainedFrame::requested(const char* variable) {
  const char* v = std::getenv(variable);
  // Unset, empty and exactly "0" count as off; any other text turns the switch on, even "false".
  return v && *v && std::strcmp(v, "0") != 0;
}

void RetainedFrame::render(const Stage& stage, PixelBuffer& framebuffer) {
  // Another buffer, or one written to since the last frame, no longer holds the picture the
  // tracker compares against, so its record is dropped before the update.
  if (fullRedraw_ || framebuffer.id() != targetId_ || framebuffer.version() != targetVersion_) tracker_.reset();
  changed_ = tracker_.update(stage);
  if (fullRedraw_ || !still_.render(stage, framebuffer, changed_, tracker_))
    renderStageRegions(stage, framebuffer, changed_, &tracker_);
  // Taken after the drawing, so that this frame's own writes do not look like someone else's at
  // the next call.
  targetId_ = framebuffer.id();
  targetVersion_ = framebuffer.version();
  ++frames_;
  if (check_) compareWithFullRender(stage, framebuffer);
}

void RetainedFrame::compareWithFullRender(const Stage& stage, const PixelBuffer& framebuffer) {
  if (framebuffer.isDisposed()) return;
  // The comparison buffer is kept between frames and made anew when the framebuffer's size
  // changes.
  if (!full_ || full_->width() != framebuffer.width() || full_->height() != framebuffer.height())
    full_ = std::make_unique<PixelBuffer>(framebuffer.width(), framebuffer.height(), false, 0xFF000000u);
  // Without the caches, so that a stale cached picture shows as a difference too.
  renderStage(stage, *full_, false);
  const PixelBuffer& want = *full_;
  long differ = 0;
  int fx = -1, fy = -1;
  for (int y = 0; y < want.height(); ++y) {
    const uint32_t* a = want.row(y);
    const uint32_t* b = framebuffer.row(y);
    // Equal rows are passed over whole; the pixel loop runs just to count differences and note the
    // first one.
    if (std::memcmp(a, b, size_t(want.width()) * sizeof(uint32_t)) == 0) continue;
    for (int x = 0; x < want.width(); ++x)
      if (a[x] != b[x] && differ++ == 0) fx = x, fy = y;
  }
  if (differ == 0) return;
  std::string rects;
  for (const PixelRect& r : changed_)
    rects += " (" + std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
             std::to_string(r.height) + ")";
  char line[256];
  std::snprintf(line, sizeof line, "render check: frame %ld: %ld pixels differ from a full redraw, first at (%d, %d): "
                "%08X kept, %08X wanted; redrawn:", frames_, differ, fx, fy, framebuffer.row(fy)[fx], want.row(fy)[fx]);
  // The list of rectangles can be any length, so it is joined on here and not printed into the
  // fixed line, which snprintf would cut short.
  std::string message = line + (rects.empty() ? std::string(" nothing") : rects);
  trace(message);
  std::fprintf(stderr, "%s\n", message.c_str());
  std::abort();
}

}  // namespace rt

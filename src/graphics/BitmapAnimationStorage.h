// The frames of one rasterised clip: a frame bitmap and an offset point per
// frame, a common anchor, the largest frame size and a memory estimate.
//
// The frame and offset lists are shared objects: every player of the
// storage holds the same two lists, and a caller may append a frame bitmap
// and its (final) offset to them in step. Frame bitmaps are shared pixel
// buffers, so whoever still shows one after the storage is destroyed holds
// a valid, emptied buffer rather than freed memory.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "runtime/display/display_object.h"
#include "runtime/geometry.h"
#include "runtime/pixel_buffer.h"

class BitmapAnimationStorage {
 public:
  using FrameList = std::vector<rt::PixelBufferPtr>;
  using OffsetList = std::vector<rt::Point>;

  BitmapAnimationStorage();

  // Rasterises frames frameStart..frameEnd (-1: the last) of the clip, or
  // its one frame when it has no timeline. sizeX / sizeY fix the maximum
  // size instead of measuring it.
  void attachAnimation(const std::shared_ptr<rt::DisplayObject>& clip, int frameStart = 1, int frameEnd = -1,
                       int margin = 0, bool transparent = true, std::optional<double> sizeX = std::nullopt,
                       std::optional<double> sizeY = std::nullopt);
  // Turns the raw offsets into final ones; returns the estimate in MB.
  double finish();

  // One frame bitmap of the clip as it stands; widens bounds in place by
  // the frame's margin. A bitmap display object gives its own pixels.
  static rt::PixelBufferPtr convertMC(rt::DisplayObject& clip, int margin, rt::Rect& bounds, bool transparent = true);

  // The live lists (null after destroy).
  const std::shared_ptr<FrameList>& getBitmapData() const { return B; }
  const std::shared_ptr<OffsetList>& getOffsetPoints() const { return O; }
  double getOffsetX() const { return offsetX; }
  double getOffsetY() const { return offsetY; }
  double getMaxWidth() const { return width; }
  double getMaxHeight() const { return height; }
  int getTotalFrames() const { return B ? static_cast<int>(B->size()) : 0; }
  double getTotalSize() const { return totalSize; }

  // Disposes every frame bitmap in the list, appended ones included, and
  // drops both lists.
  void destroy();

 private:
  std::shared_ptr<FrameList> B;
  std::shared_ptr<OffsetList> O;
  double offsetX;
  double offsetY;
  double width;
  double height;
  double totalSize = 0;
};

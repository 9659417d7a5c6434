// Which pixels of the stage changed since the last frame. Every frame the
// tracker walks the tree as the renderer does and writes down, for each
// piece that draws (an object's own content, or a whole layer of an object
// with filters or a mask), where it lands and a stamp of everything that
// decides its pixels. A piece that appears, vanishes, changes its stamp or
// moves in the drawing order damages where it was and where it is now.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "runtime/display/display_object.h"
#include "runtime/display/render.h"
#include "runtime/pixel_buffer.h"

namespace rt {

struct RenderStamp;

class DamageTracker : public RenderCull {
 public:
  // The rectangles of the stage to redraw this frame, merged and inside the
  // stage: all of it on the first frame, after reset(), and when the stage's
  // size, colour or quality changed; none when nothing changed.
  std::vector<PixelRect> update(const Stage& stage);
  // The next update damages the whole stage.
  void reset() { valid_ = false; }

  bool skips(const DisplayObject& o, const PixelRect& clip) const override;

 private:
  struct Piece {
    uint64_t id = 0;
    PixelRect rect;
    uint64_t stamp = 0;
    // The content's bounds at the origin, kept while content, scale and turn stay.
    uint64_t shapeKey = 0;
    BoundsBox localBox;
  };
  void collect(const DisplayObject& o, const Matrix& m, const ColorTransform& ct, int maskDepth);
  void addContent(const DisplayObject& o, const Matrix& m, const ColorTransform& ct);
  void addLayer(const DisplayObject& o, const Matrix& m, const ColorTransform& ct, int maskDepth);
  PixelRect toStage(const BoundsBox& box, int pad) const;

  std::vector<Piece> pieces_, previous_;
  std::unordered_map<uint64_t, size_t> index_, previousIndex_;
  PixelRect stageRect_;
  uint64_t stageStamp_ = 0;
  bool valid_ = false;
};

// Adds everything of a subtree that decides the pixels of its layer, drawn
// through m and ct at that depth of masks.
void stampSubtree(const DisplayObject& o, const Matrix& m, const ColorTransform& ct, int maskDepth, RenderStamp& s);

// Joins overlapping rectangles, keeps the list short, and gives the whole
// area when the rectangles cover most of it anyway.
void mergeDamage(std::vector<PixelRect>& rects, const PixelRect& area);

}  // namespace rt

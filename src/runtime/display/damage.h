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

  // When the last update's whole change is one piece (every other piece drawn
  // as before, in the same order), its place in the drawing order; else -1.
  long lonePiece() const { return lone_; }
  // A stamp of every piece but the lone one, and of where that one stands.
  uint64_t stillStamp() const { return stillStamp_; }
  size_t pieceCount() const { return pieces_.size(); }
  const PixelRect& pieceRect(size_t i) const { return pieces_[i].rect; }
  // Whether the piece's pixels come from one source-over blend each (a
  // bitmap, a layer), not from several that overlap (fills and lines).
  bool pieceBlendsOnce(size_t i) const { return pieces_[i].blendsOnce; }
  // The place of o's piece in the drawing order; -1 when o draws none itself.
  long pieceIndex(const DisplayObject& o) const;

 private:
  struct Piece {
    uint64_t id = 0;
    PixelRect rect;
    uint64_t stamp = 0;
    bool blendsOnce = false;
    // The content's bounds at the origin, kept while content, scale and turn stay.
    uint64_t shapeKey = 0;
    BoundsBox localBox;
  };
  void collect(const DisplayObject& o, const Matrix& m, const ColorTransform& ct, int maskDepth);
  void addContent(const DisplayObject& o, const Matrix& m, const ColorTransform& ct);
  void addLayer(const DisplayObject& o, const Matrix& m, const ColorTransform& ct, int maskDepth);
  PixelRect toStage(const BoundsBox& box, int pad) const;
  void findLonePiece(bool whole);

  std::vector<Piece> pieces_, previous_;
  std::unordered_map<uint64_t, size_t> index_, previousIndex_;
  PixelRect stageRect_;
  uint64_t stageStamp_ = 0;
  bool valid_ = false;
  long lone_ = -1;
  uint64_t stillStamp_ = 0;
};

// Adds everything of a subtree that decides the pixels of its layer, drawn
// through m and ct at that depth of masks.
void stampSubtree(const DisplayObject& o, const Matrix& m, const ColorTransform& ct, int maskDepth, RenderStamp& s);

// Joins overlapping rectangles, keeps the list short, and gives the whole
// area when the rectangles cover most of it anyway.
void mergeDamage(std::vector<PixelRect>& rects, const PixelRect& area);

}  // namespace rt

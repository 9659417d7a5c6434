/*
 * Redraws damage around one moving piece in three passes: copy the kept pixels below it, draw the
 * piece, then put back what lies above. Pieces are numbered in drawing order, so the index of the
 * moving one splits the rest into below and above. render first calls prepare, which discards the
 * tiles when the size or the tracker's stamp changes, then build for each tile that damage reaches
 * for the first time.
 */
#include "runtime/display/still_layers.h"

#include <algorithm>
#include <cstring>

#include "runtime/display/render.h"
#include "runtime/display/render_cache.h"
#include "runtime/display/stage.h"
#include "runtime/pixel_ops.h"

namespace rt {

namespace {

constexpr int kTile = StillLayers::kTile;
constexpr size_t kTilePixels = size_t(kTile) * kTile;
// Translucent covers kept per pixel; where more meet, the tile draws afresh.
constexpr uint8_t kMaxCovers = 4;
// Frames without a change after which what was kept goes (a second at 60).
constexpr int kStillFramesKept = 60;
// A pixel whose top-most cover is opaque: its kept colour hides what lies below.
constexpr uint8_t kHidden = 255;

// Draws only the pieces from .. to - 1 of the drawing order.
class PieceRange : public RenderCull {
 public:
  PieceRange(const DamageTracker& tracker, long from, long to) : tracker_(tracker), from_(from), to_(to) {}
  bool skips(const DisplayObject& o, const PixelRect& clip) const override {
    long i = tracker_.pieceIndex(o);
    // The range test comes first, so a negative index never reaches pieceRect.
    return i < from_ || i >= to_ || tracker_.pieceRect(size_t(i)).intersection(clip).isEmpty();
  }

 private:
  const DamageTracker& tracker_;
  long from_, to_;
};

}  // namespace

void StillLayers::drop() {
  scratch_.reset();
  tiles_ = {};
  lone_ = -1;
  stillFrames_ = 0;
}

void StillLayers::prepare(int width, int height, uint64_t key) {
  if (scratch_ && scratch_->width() == width && scratch_->height() == height) {
    if (key == key_) return;
  } else {
    scratch_ = std::make_unique<PixelBuffer>(width, height, true, 0);
  }
  key_ = key;
  // Rounded up, so a partial tile at the edge counts: a width of 100 gives (100 + 31) / 32 = 4
  // tiles, the last with 4 columns in use.
  tilesAcross_ = (width + kTile - 1) / kTile;
  tiles_.assign(size_t(tilesAcross_) * size_t((height + kTile - 1) / kTile), Tile{});
}

void StillLayers::build(const Stage& stage, const DamageTracker& tracker, const PixelRect& area, Tile& tile) {
  PixelBuffer& s = *scratch_;
  // Rows are kTile apart even in a tile cut short by the edge, so every tile is indexed alike.
  auto at = [&](int x, int y) { return size_t(y - area.y) * kTile + size_t(x - area.x); };
  s.fillRect(area, 0xFF000000u | stage.color());
  PieceRange under(tracker, 0, lone_);
  renderStageClipped(stage, s, area, &under);
  tile.below.assign(kTilePixels, 0);
  for (int y = area.y; y < area.bottom(); ++y) std::copy_n(s.row(y) + area.x, area.width, &tile.below[at(area.x, y)]);

  tile.hidden.assign(kTilePixels, 0);
  tile.covers.assign(kTilePixels, 0);
  tile.layers.clear();
  // From 32 to 0 is an empty span; the first covered pixel in a row makes it valid, and later ones
  // widen it.
  tile.coverFrom.fill(uint8_t(kTile));
  tile.coverTo.fill(0);
  tile.state = Tile::kKept;
  for (size_t j = size_t(lone_) + 1; j < tracker.pieceCount(); ++j) {
    if (tracker.pieceRect(j).intersection(area).isEmpty()) continue;
    // Cleared for each piece, so that a pixel still 0 afterwards is one the piece leaves
    // unchanged.
    s.fillRect(area, 0);
    PieceRange one(tracker, long(j), long(j) + 1);
    renderStageClipped(stage, s, area, &one);
    const bool once = tracker.pieceBlendsOnce(j);
    for (int y = area.y; y < area.bottom(); ++y) {
      const uint32_t* in = s.row(y) + area.x;
      for (int x = 0; x < area.width; ++x) {
        const uint32_t p = in[x];
        if (p == 0) continue;
        if (!once) {
          // Only the pixels above are given up; below is complete by now and still serves the
          // copy.
          tile.state = Tile::kTooMany;
          tile.layers = {};
          return;
        }
        const size_t i = at(area.x + x, y);
        const size_t row = size_t(y - area.y);
        tile.coverFrom[row] = std::min(tile.coverFrom[row], uint8_t(x));
        tile.coverTo[row] = std::max(tile.coverTo[row], uint8_t(x + 1));
        uint8_t& n = tile.covers[i];
        // An opaque pixel replaces all covers gathered so far, and later translucent ones fold
        // into its colour without counting towards the limit.
        if (px::alpha(p) == 255) {
          tile.hidden[i] = p, n = kHidden;
        } else if (n == kHidden) {
          tile.hidden[i] = px::over(p, tile.hidden[i]);
        } else if (n < kMaxCovers) {
          // Layers are added only when some pixel needs them: a third cover has n = 2, so the
          // vector grows to 3 * 1024 entries and the colour goes to 2048 + i.
          if (tile.layers.size() <= n * kTilePixels) tile.layers.resize((n + 1) * kTilePixels);
          tile.layers[n * kTilePixels + i] = p;
          ++n;
        } else {
          tile.state = Tile::kTooMany;
          tile.layers = {};
          return;
        }
      }
    }
  }
}

void StillLayers::blendAbove(const Tile& tile, const PixelRect& area, const PixelRect& part, PixelBuffer& framebuffer) {
  for (int y = part.y; y < part.bottom(); ++y) {
    const size_t row = size_t(y - area.y);
    // In a row with nothing above, from lands past to, and the loop below does not run.
    const int from = std::max(part.x, area.x + tile.coverFrom[row]);
    const int to = std::min(part.right(), area.x + tile.coverTo[row]);
    const size_t first = row * kTile + size_t(from - area.x);
    uint32_t* out = framebuffer.row(y) + from;
    for (int x = 0; x < to - from; ++x) {
      const size_t i = first + size_t(x);
      const uint8_t n = tile.covers[i];
      if (n == kHidden) {
        out[x] = tile.hidden[i];
        continue;
      }
      // Layer 0 is the lowest cover, so blending upwards keeps the drawing order.
      for (uint8_t k = 0; k < n; ++k) out[x] = px::over(tile.layers[k * kTilePixels + i], out[x]);
    }
  }
}

bool StillLayers::render(const Stage& stage, PixelBuffer& framebuffer, const std::vector<PixelRect>& regions,
                         const DamageTracker& tracker) {
  // A frame that changed nothing keeps all for the next move, for a while.
  if (regions.empty()) {
    // The 61st unchanged frame in a row drops the tiles.
    if (kept() && ++stillFrames_ > kStillFramesKept) drop();
    return true;
  }
  stillFrames_ = 0;
  const long lone = tracker.lonePiece();
  // Tiles hold opaque pixels over the stage colour, so a transparent framebuffer cannot use them.
  if (lone < 0 || framebuffer.isDisposed() || framebuffer.transparent() || !RenderCache::instance().enabled()) {
    drop();
    return false;
  }
  prepare(framebuffer.width(), framebuffer.height(), tracker.stillStamp());
  lone_ = lone;
  const PixelRect whole = framebuffer.bounds();
  PieceRange moving(tracker, lone, lone + 1);
  PieceRange above(tracker, lone + 1, long(tracker.pieceCount()));
  // Each region starts again from the pixels below, so where two overlap nothing is blended twice.
  for (const PixelRect& region : regions) {
    const PixelRect r = region.intersection(whole);
    if (r.isEmpty()) continue;
    // The last pixel is right() - 1: x = 30 with width 4 ends at 33 and touches tiles 0 and 1.
    const int tx0 = r.x / kTile, tx1 = (r.right() - 1) / kTile;
    const int ty0 = r.y / kTile, ty1 = (r.bottom() - 1) / kTile;
    for (int ty = ty0; ty <= ty1; ++ty)
      for (int tx = tx0; tx <= tx1; ++tx) {
        Tile& tile = tiles_[size_t(ty) * size_t(tilesAcross_) + size_t(tx)];
        const PixelRect area = PixelRect{tx * kTile, ty * kTile, kTile, kTile}.intersection(whole);
        // Built for the whole tile, not just the damaged part, so later moves within it only copy.
        if (tile.state == Tile::kUnbuilt) build(stage, tracker, area, tile);
        const PixelRect part = area.intersection(r);
        for (int y = part.y; y < part.bottom(); ++y)
          std::copy_n(&tile.below[size_t(y - area.y) * kTile + size_t(part.x - area.x)], part.width,
                      framebuffer.row(y) + part.x);
      }
    // Drawn after every tile of the region is copied, as a later copy would wipe out part of the
    // piece.
    renderStageClipped(stage, framebuffer, r, &moving);
    for (int ty = ty0; ty <= ty1; ++ty)
      for (int tx = tx0; tx <= tx1; ++tx) {
        const Tile& tile = tiles_[size_t(ty) * size_t(tilesAcross_) + size_t(tx)];
        const PixelRect area = PixelRect{tx * kTile, ty * kTile, kTile, kTile}.intersection(whole);
        const PixelRect part = area.intersection(r);
        if (tile.state == Tile::kTooMany)
          renderStageClipped(stage, framebuffer, part, &above);
        else
          blendAbove(tile, area, part, framebuffer);
      }
  }
  return true;
}

}  // namespace rt

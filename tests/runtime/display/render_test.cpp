/*
 * Draws small scenes and compares them with stored pictures, single pixels or hit-test results.
 * Most go through `renderDisplayObject`, which places the root by the matrix and colour transform
 * it is given; the stage picture goes through a `StageHost` instead, whose frame must be run
 * before its framebuffer is read. Each test builds its own objects, so their order does not
 * matter. The last number given to a golden comparison is its tolerance.
 */
#include <gtest/gtest.h>

#include "runtime/display/bitmap.h"
#include "runtime/display/render.h"
#include "runtime/display/sprite.h"
#include "runtime/display/stage.h"
#include "runtime/display/stage_host.h"
#include "support/golden.h"

using namespace rt;

namespace {

// Integer division gives the cell, and the parity of the two cell numbers picks the colour. With
// size 8 and cell 4, (0,0) and (4,4) are light and (4,0) is dark.
std::shared_ptr<PixelBuffer> checker(int size, int cell) {
  auto b = PixelBuffer::create(size, size, false);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) b->setPixel(x, y, ((x / cell + y / cell) % 2) ? 0xFF8B5A2B : 0xFFD2A060);
  return b;
}

// A clip with a bitmap-filled, outlined body and a glowing, shadowed child.
std::shared_ptr<Sprite> makeArt() {
  auto art = Sprite::create();
  auto& g = art->graphics();
  g.lineStyle(2, 0x202020);
  // The 8-pixel tile has to repeat to cover a body of 80 by 60; the angle is a quarter of pi, so
  // the squares stand on their corners.
  g.beginBitmapFill(checker(8, 4), Matrix::rotation(0.785398163397448), true, true);
  g.drawRoundRect(-40, -30, 80, 60, 20);
  g.endFill();
  auto badge = art->add(Shape::create());
  badge->graphics().beginFill(0x3060E0);
  badge->graphics().drawCircle(0, 0, 12);
  badge->graphics().endFill();
  // The circle spans y -30 to -6 and so touches the body's top edge, which lets the glow spill
  // past the outline.
  badge->setPosition(25, -18);
  badge->setFilters({GlowFilter{0xFFFF00, 1, 6, 6, 2, 2}, DropShadowFilter{4, 45, 0, 0.6, 4, 4, 1, 2}});
  return art;
}

}  // namespace

TEST(Render, ThroughAMatrixWithFiltersOnAChild) {
  auto art = makeArt();
  // The clip's own placement must not count: only the matrix does.
  art->setPosition(500, -300);
  art->setRotation(33);
  art->setScale(4);
  art->setAlpha(0.1);
  PixelBuffer out(96, 80, true, 0);
  // Scaling and turning come before the move, so the body, drawn around the origin, ends up
  // centred on (46, 42) in the 96 by 80 buffer.
  Matrix m = Matrix::scaling(0.9, 0.9);
  m.rotate(-0.2);
  m.translate(46, 42);
  ColorTransform tint;
  tint.redOffset = 30;
  renderDisplayObject(*art, out, m, tint);
  EXPECT_GOLDEN(out, "display/art_through_matrix", 2);

  // The same through a parent that carries the placement instead.
  auto parent = Sprite::create();
  // A new clip without the placement set above. As a child its matrix and tint do count, so the
  // same stored picture must come out.
  auto art2 = parent->add(makeArt());
  art2->setTransformMatrix(m);
  art2->setColorTransform(tint);
  PixelBuffer viaParent(96, 80, true, 0);
  renderDisplayObject(*parent, viaParent, Matrix(), ColorTransform());
  EXPECT_GOLDEN(viaParent, "display/art_through_matrix", 2);
}

TEST(Render, StageWithAlphaMaskAndHiddenObjects) {
  auto stage = Stage::create(64, 48);
  stage->setColor(0x334455);
  auto back = stage->add(Sprite::create());
  back->graphics().beginFill(0xFFFFFF);
  back->graphics().drawRect(4, 4, 56, 40);
  auto half = stage->add(Sprite::create());
  half->graphics().beginFill(0xFF0000);
  half->graphics().drawRect(8, 8, 20, 20);
  half->setAlpha(0.5);
  auto masked = stage->add(Bitmap::create(checker(32, 4)));
  // The 32-pixel picture covers x 28 to 60 and y 10 to 42, so the mask's circle at (44, 26) sits
  // on its middle.
  masked->setPosition(28, 10);
  auto mask = stage->add(Sprite::create());
  mask->graphics().beginFill(0);
  mask->graphics().drawCircle(44, 26, 12);
  masked->setMask(mask);
  auto hidden = stage->add(Sprite::create());
  hidden->graphics().beginFill(0x00FF00);
  // Covers the whole stage above everything else, so drawing it by mistake could not go unnoticed.
  hidden->graphics().drawRect(0, 0, 64, 48);
  hidden->setVisible(false);

  StageHost host(stage);
  host.frame();
  FrameView view = host.framebuffer();
  // The copy below reads exactly 64 by 48 pixels, so a wrong size has to stop the test first. Rows
  // are stepped by `stride`, which need not equal the width.
  ASSERT_EQ(view.width, 64);
  ASSERT_EQ(view.height, 48);
  PixelBuffer copy(64, 48, false);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) copy.row(y)[x] = view.pixels[y * view.stride + x];
  EXPECT_GOLDEN(copy, "display/stage_mask_alpha", 1);
}

TEST(Render, BitmapSnappingAndSmoothing) {
  auto pixels = PixelBuffer::create(2, 1, true);
  pixels->setPixel(0, 0, 0xFFFF0000);
  pixels->setPixel(1, 0, 0xFF0000FF);
  struct Case {
    PixelSnapping snapping;
    double x;
    uint32_t atOne;  // the pixel at x = 1 afterwards
  };
  const Case cases[] = {
      {PixelSnapping::Auto, 0.6, 0xFFFF0000},   // snapped to x 1
      {PixelSnapping::Always, 0.4, 0xFFFF0000}, // snapped to x 0: red at 0, blue at 1
      {PixelSnapping::Never, 1.0, 0xFFFF0000},
  };
  for (const Case& c : cases) {
    auto bmp = Bitmap::create(pixels, c.snapping, true);
    auto parent = Sprite::create();
    // The position of a drawn root does not count, so the bitmap needs a parent for its x to have
    // an effect.
    parent->addChild(bmp);
    bmp->setX(c.x);
    PixelBuffer out(4, 1, true, 0);
    renderDisplayObject(*parent, out);
    uint32_t got = out.getPixel(1, 0);
    if (c.snapping == PixelSnapping::Always)
      EXPECT_EQ(got, 0xFF0000FFu);
    else
      EXPECT_EQ(got, c.atOne) << static_cast<int>(c.snapping);
  }
}

TEST(Render, MaskThatContainsWhatItMasksEnds) {
  auto stage = Stage::create(20, 20);
  auto outer = stage->add(Sprite::create());
  outer->graphics().beginFill(0xFF0000);
  outer->graphics().drawRect(0, 0, 10, 10);
  auto inner = outer->add(Sprite::create());
  inner->graphics().beginFill(0x00FF00);
  inner->graphics().drawRect(0, 0, 5, 5);
  // Drawing the mask reaches `inner`, which asks for the mask again; the drawing and the hit test
  // must both return in spite of that circle.
  inner->setMask(outer);  // a mask that holds the masked object
  PixelBuffer out(20, 20, true, 0);
  renderDisplayObject(*stage, out);
  EXPECT_TRUE(stage->pointerTargetAt(2, 2) != nullptr);
  // A collapsed object is never hit.
  inner->setMask(nullptr);
  // A scale of 0 has no inverse to map the point back with. Without its mask `inner` would
  // otherwise be the topmost object at (2, 2), so the hit falls through to `outer`.
  inner->setScale(0);
  EXPECT_EQ(stage->pointerTargetAt(2, 2), outer.get());
}

// The retained frame redraws only what changed: after every kind of change
// its picture must equal a full redraw, pixel for pixel.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "runtime/display/bitmap.h"
#include "runtime/display/damage.h"
#include "runtime/display/render.h"
#include "runtime/display/retained_frame.h"
#include "runtime/display/sprite.h"
#include "runtime/display/stage.h"
#include "runtime/display/text_field.h"
#include "support/case_name.h"
#include "support/golden.h"

using namespace rt;

namespace {

// Red changes with x and blue with y, so a picture shifted by a single pixel differs. The pixel at
// 10, 4 is 0xFF460014. With transparent set, each pixel whose x + y divides by 3 stays clear,
// leaving diagonal holes for what lies below.
std::shared_ptr<PixelBuffer> stripes(int w, int h, bool transparent) {
  auto b = PixelBuffer::create(w, h, transparent, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (!transparent || (x + y) % 3) b->setPixel(x, y, 0xFF000000u | uint32_t(x * 7 % 256) << 16 | uint32_t(y * 5 % 256));
  return b;
}

// A small stage with one of each kind of thing that draws, overlapping.
struct Scene {
  // The initialisers run in this order and fix the stacking: background is child 0, disc 1, up to
  // label as child 7. Moving a member changes the picture and the meaning of the child indices
  // used below; stage has to stay first.
  std::shared_ptr<Stage> stage = Stage::create(240, 160);
  std::shared_ptr<Bitmap> background = stage->add(Bitmap::create(stripes(240, 160, false)));
  std::shared_ptr<Shape> disc = stage->add(Shape::create());
  std::shared_ptr<Sprite> holder = stage->add(Sprite::create());
  std::shared_ptr<Bitmap> sprite = holder->add(Bitmap::create(stripes(40, 30, true), PixelSnapping::Never, true));
  std::shared_ptr<Shape> glowing = stage->add(Shape::create());
  std::shared_ptr<Sprite> masked = stage->add(Sprite::create());
  std::shared_ptr<Shape> mask = stage->add(Shape::create());
  // Kept as a member so that a change can write into the fill's pixels after the shape was drawn
  // with them.
  std::shared_ptr<PixelBuffer> fillPixels = stripes(8, 8, false);
  std::shared_ptr<Shape> filled = stage->add(Shape::create());
  std::shared_ptr<TextField> label = stage->add(TextField::create());

  Scene() {
    disc->graphics().lineStyle(3, 0x102030);
    disc->graphics().beginFill(0xE04020, 0.7);
    disc->graphics().drawCircle(0, 0, 25);
    // The fractions put the disc's edges between pixels, so its smoothed rim is part of every
    // comparison.
    disc->setPosition(60.3, 50.7);
    holder->setPosition(100, 60);
    holder->setRotation(20);
    // Half of the 40 by 30 bitmap, so the holder's origin lies at its centre and it turns and
    // scales about that point.
    sprite->setPosition(-20, -15);
    glowing->graphics().beginFill(0x30C030);
    glowing->graphics().drawRect(0, 0, 30, 20);
    glowing->setPosition(150, 20);
    // The glow paints outside the 30 by 20 rectangle, so redrawing just the shape's own bounds
    // would leave traces.
    glowing->setFilters({GlowFilter{0xFFFF00, 1, 6, 6, 2, 2}});
    masked->graphics().beginFill(0x2040E0);
    masked->graphics().drawRect(0, 0, 60, 50);
    masked->setPosition(160, 90);
    mask->graphics().beginFill(0);
    // The mask stays at 0, 0 and carries its place in the drawing. The circle spans 165 to 205 by
    // 90 to 130, inside the masked rectangle, so moving it uncovers some parts and hides others.
    mask->graphics().drawCircle(185, 110, 20);
    masked->setMask(mask);
    filled->graphics().beginBitmapFill(fillPixels);
    filled->graphics().drawRect(0, 0, 40, 40);
    filled->setPosition(20, 100);
    label->setText("damage");
    label->setPosition(90, 120);
  }
};

// Draws the stage through the retained frame and in full; the first pixel
// that differs, or an empty text.
std::string differenceFromFullRedraw(const Stage& stage, RetainedFrame& retained, PixelBuffer& frame) {
  // Only damaged parts are drawn here, so callers must pass the same frame buffer and
  // RetainedFrame on each call; the rest of the picture comes from earlier calls.
  retained.render(stage, frame);
  // Starts opaque black, as the tests' own frames do, so a difference can only come from the
  // drawing.
  PixelBuffer full(frame.width(), frame.height(), false, 0xFF000000u);
  renderStage(stage, full, false);  // without the caches, which must not change a pixel
  return testsupport::firstDifference(frame, full);
}

// One edit to a fresh Scene. The name also labels the test case, so it must be unique within the
// table.
struct Change {
  const char* name;
  std::function<void(Scene&)> apply;
};

const Change kChanges[] = {
    {"move by a fraction", [](Scene& s) { s.disc->setX(s.disc->x() + 13.4); }},
    {"move a glowing shape by whole pixels", [](Scene& s) { s.glowing->setPosition(s.glowing->x() - 60, 27); }},
    {"move a drawn shape by whole pixels", [](Scene& s) { s.filled->setPosition(s.filled->x() + 9, 96); }},
    {"turn a container", [](Scene& s) { s.holder->setRotation(-35); }},
    {"scale a container", [](Scene& s) { s.holder->setScale(1.7); }},
    {"hide", [](Scene& s) { s.disc->setVisible(false); }},
    {"fade", [](Scene& s) { s.holder->setAlpha(0.3); }},
    {"tint", [](Scene& s) { s.disc->setColorTransform(ColorTransform(1, 0.2, 0.2, 1, 40, 0, 0, 0)); }},
    {"new filters", [](Scene& s) { s.glowing->setFilters({BlurFilter{12, 12, 2}}); }},
    {"drop the filters", [](Scene& s) { s.glowing->setFilters({}); }},
    {"move the mask", [](Scene& s) { s.mask->setX(-15); }},
    {"redraw the mask", [](Scene& s) { s.mask->graphics().drawRect(160, 90, 10, 10); }},
    {"remove the mask", [](Scene& s) { s.masked->setMask(nullptr); }},
    {"new text", [](Scene& s) { s.label->setText("changed words"); }},
    {"text colour", [](Scene& s) { s.label->setTextColor(0xFF0000); }},
    {"redraw a shape", [](Scene& s) {
       // The old disc reaches about 26 pixels each way and the new bar 40 by 10, so neither area
       // contains the other: both the old and the new place need redrawing.
       s.disc->graphics().clear();
       s.disc->graphics().beginFill(0x00FF00);
       s.disc->graphics().drawRect(-40, -10, 80, 20);
     }},
    {"set a pixel of a shown bitmap", [](Scene& s) { s.background->bitmapData()->setPixel(200, 10, 0xFFFFFFFF); }},
    {"write raw pixels of a shown bitmap", [](Scene& s) { s.background->bitmapData()->row(150)[5] = 0xFF00FF00; }},
    {"fill a shown bitmap", [](Scene& s) { s.sprite->bitmapData()->fillRect(PixelRect{0, 0, 10, 10}, 0xFF0000FF); }},
    {"change the pixels of a bitmap fill", [](Scene& s) { s.fillPixels->fill(0xFF808000); }},
    {"another bitmap", [](Scene& s) { s.sprite->setBitmapData(stripes(60, 20, false)); }},
    {"bring to the bottom", [](Scene& s) { s.stage->setChildIndex(*s.label, 1); }},
    {"swap overlapping siblings", [](Scene& s) { s.stage->swapChildren(*s.disc, *s.holder); }},
    {"remove", [](Scene& s) { s.stage->removeChild(s.holder); }},
    {"add under the others", [](Scene& s) {
       auto extra = Shape::create();
       extra->graphics().beginFill(0xFFFFFF);
       extra->graphics().drawRect(50, 40, 100, 60);
       // Index 1 is directly above the background, so the new rectangle appears beneath objects
       // that didn't change themselves and have to be drawn over it again.
       s.stage->addChildAt(extra, 1);
     }},
    {"move into another container", [](Scene& s) { s.masked->addChild(s.disc); }},
    {"stage colour and quality", [](Scene& s) {
       // The background covers the whole stage; unless it is hidden, a new stage colour would
       // never show.
       s.background->setVisible(false);
       s.stage->setColor(0x123456);
       s.stage->setQuality(StageQuality::Low);
     }},
};

// gtest finds this by argument type and prints the name; without it a failing case would be shown
// as raw bytes.
void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

class DamageChange : public testing::TestWithParam<Change> {};

TEST_P(DamageChange, KeepsThePictureOfAFullRedraw) {
  Scene s;
  RetainedFrame retained;
  PixelBuffer frame(240, 160, false, 0xFF000000u);
  // The first render fills the frame, giving the change a correct picture to start from. Without
  // it the next call would draw everything anyway and prove nothing about damage.
  ASSERT_EQ(differenceFromFullRedraw(*s.stage, retained, frame), "");
  GetParam().apply(s);
  EXPECT_EQ(differenceFromFullRedraw(*s.stage, retained, frame), "");
  EXPECT_FALSE(retained.changed().empty());
  // The frame after keeps it.
  EXPECT_EQ(differenceFromFullRedraw(*s.stage, retained, frame), "");
}

// gtest allows only letters, digits and underscores in case names, so the spaced names go through
// caseName().
INSTANTIATE_TEST_SUITE_P(EveryKind, DamageChange, testing::ValuesIn(kChanges),
                         [](const auto& info) { return testsupport::caseName(info.param.name); });

TEST(Damage, AStillFrameRedrawsNothingAndAMoveOnlyWhereItWasAndIs) {
  Scene s;
  RetainedFrame retained;
  PixelBuffer frame(240, 160, false, 0xFF000000u);
  retained.render(*s.stage, frame);
  // A first render reports a single rectangle, since nothing has been kept yet.
  ASSERT_EQ(retained.changed().size(), 1u);
  retained.render(*s.stage, frame);
  EXPECT_TRUE(retained.changed().empty());
  s.disc->setX(s.disc->x() + 1);
  EXPECT_EQ(differenceFromFullRedraw(*s.stage, retained, frame), "");
  int64_t redrawn = 0;
  // The areas are summed, so overlapping rectangles would count twice. The bound of 62 * 62 = 3844
  // compares with 38400 pixels for the whole stage.
  for (const PixelRect& r : retained.changed()) redrawn += int64_t(r.width) * r.height;
  // The disc is 56 pixels across with its line: a few pixels more each way.
  EXPECT_LE(redrawn, 62 * 62);
}

// One object moving frame after frame over a still scene: what lies below and
// above it is kept, translucent covers stacked up to more than are kept
// included, and goes as soon as anything else changes.
TEST(Damage, AnObjectMovingOverAStillSceneKeepsThePictureOfAFullRedraw) {
  Scene s;
  s.holder->setScale(1.6);
  // Translucent pictures above it, up to seven deep, and a drawn shape.
  for (int i = 0; i < 7; ++i) {
    // The colour step never carries into the alpha byte: the last veil is 0x50204060 + 6 *
    // 0x181008 = 0x50B0A090, so all seven stay equally translucent.
    auto veil = s.stage->add(Bitmap::create(PixelBuffer::create(24 + 4 * i, 30, true, 0x50204060 + 0x181008 * uint32_t(i)),
                                            PixelSnapping::Never, true));
    // The steps are smaller than the veils, which are 24 to 48 wide, so neighbours overlap in a
    // pile running from 70, 52 to 127, 67 across the holder's path.
    veil->setPosition(70 + 9.5 * i, 52 + 2.5 * i);
    veil->setRotation(7 * i);
  }
  auto ring = s.stage->add(Shape::create());
  ring->graphics().lineStyle(4, 0xFFFFFF, 0.5);
  ring->graphics().drawCircle(190, 75, 12);
  RetainedFrame retained;
  PixelBuffer frame(240, 160, false, 0xFF000000u);
  ASSERT_EQ(differenceFromFullRedraw(*s.stage, retained, frame), "");
  // Frames where something still changes alone, and one where it changes
  // as the object moves: then nothing is kept.
  const std::vector<std::pair<int, std::function<void()>>> stillChanges = {
      {8, [&] { s.disc->setColorTransform(ColorTransform(1, 0.2, 0.2, 1, 40, 0, 0, 0)); }},  // below
      {13, [&] { s.label->setText("above"); }},
      {17, [&] { s.background->bitmapData()->setPixel(118, 66, 0xFFFFFFFF); }},
      {21, [&] { s.disc->setX(s.disc->x() + 1.5); }},
  };
  for (int frameNo = 1; frameNo <= 26; ++frameNo) {
    bool moves = true, kept = true;
    // In frames 8, 13 and 17 the holder rests and the listed change is the only one, so layers are
    // still expected. In frame 21 the disc and the holder both move, which sets moves to true and
    // kept to false.
    for (const auto& [at, change] : stillChanges)
      if (at == frameNo) change(), moves = frameNo == 21, kept = !moves;
    if (moves) {
      // The position comes from the frame number and not from the last position, so a frame
      // without a move is followed by a double step: from x 86.9 in frame 7 to 100.3 in frame 9.
      s.holder->setPosition(40 + 6.7 * frameNo, 50 + 1.3 * frameNo);
      s.holder->setRotation(20 + 4.1 * frameNo);
    }
    ASSERT_EQ(differenceFromFullRedraw(*s.stage, retained, frame), "") << "frame " << frameNo;
    EXPECT_EQ(retained.keepsStillLayers(), kept) << "frame " << frameNo;
  }
  // Frames that draw nothing keep them for the next move, for a second.
  retained.render(*s.stage, frame);
  EXPECT_TRUE(retained.changed().empty());
  EXPECT_TRUE(retained.keepsStillLayers());
  // With the idle render above, this makes 61 frames in a row without a change, enough for the
  // layers to be dropped.
  for (int i = 0; i < 60; ++i) retained.render(*s.stage, frame);
  EXPECT_FALSE(retained.keepsStillLayers());
  // A single move after the pause must both draw correctly without the layers and build them
  // again.
  s.holder->setX(s.holder->x() + 3);
  EXPECT_EQ(differenceFromFullRedraw(*s.stage, retained, frame), "");
  EXPECT_TRUE(retained.keepsStillLayers());
}

TEST(Damage, SomeoneElseWritingTheFrameGetsItRedrawnInFull) {
  Scene s;
  RetainedFrame retained;
  PixelBuffer frame(240, 160, false, 0xFF000000u);
  retained.render(*s.stage, frame);
  // Nothing tells the retained frame about this write; it has to notice by itself that the buffer
  // no longer holds its picture.
  frame.fill(0xFFFF00FF);
  EXPECT_EQ(differenceFromFullRedraw(*s.stage, retained, frame), "");
}

TEST(Damage, ARegionCutThroughTurnedAndSmoothedPicturesGetsTheirFullPixels) {
  Scene s;
  s.holder->setScale(2.3);
  s.filled->setRotation(33);
  s.filled->setScale(1.37);
  // Shifts everything by part of a pixel, so that smoothing is at work along the edges and a
  // region that samples from its own corner would give other values.
  s.stage->setX(0.37);
  PixelBuffer full(240, 160, false, 0xFF000000u);
  renderStage(*s.stage, full);
  // A block in the middle, a strip touching the left edge and a column one pixel wide over the
  // full height, where mistakes at region borders show most.
  for (const PixelRect& cut : {PixelRect{97, 41, 13, 29}, PixelRect{0, 103, 37, 11}, PixelRect{31, 0, 1, 160}}) {
    PixelBuffer part(240, 160, false, 0xFF000000u);
    renderStage(*s.stage, part);
    // Magenta marks the cut, so a pixel that the region pass skips can't pass by keeping its old
    // value. The surroundings keep the full picture, so drawing outside the cut is caught as well.
    part.fillRect(cut, 0xFFFF00FF);
    renderStageRegions(*s.stage, part, {cut});
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 240; ++x)
        ASSERT_EQ(std::as_const(part).row(y)[x], full.row(y)[x]) << x << ", " << y;
  }
}

TEST(Damage, RectanglesThatCoverMostOfTheAreaBecomeTheWholeArea) {
  const PixelRect whole{0, 0, 100, 100};
  // In turn: two overlapping squares join into 10 to 25 each way; two distant ones stay apart; 90
  // * 80 = 7200 of 10000 pixels becomes the whole; parts outside are clipped, leaving 10 and 5
  // pixels a side; an empty rectangle vanishes.
  struct Case {
    std::vector<PixelRect> in, out;
  } cases[] = {
      {{{10, 10, 10, 10}, {15, 15, 10, 10}}, {{10, 10, 15, 15}}},
      {{{0, 0, 10, 10}, {50, 50, 10, 10}}, {{0, 0, 10, 10}, {50, 50, 10, 10}}},
      {{{0, 0, 90, 80}}, {whole}},
      {{{-50, -50, 60, 60}, {95, 95, 20, 20}}, {{0, 0, 10, 10}, {95, 95, 5, 5}}},
      {{{0, 0, 0, 10}}, {}},
  };
  for (auto& c : cases) {
    // The list is rewritten in place, so c.in holds the result from here on.
    mergeDamage(c.in, whole);
    EXPECT_EQ(c.in, c.out);
  }
  std::vector<PixelRect> many;
  // Forty 4 by 4 dots in 8 columns and 5 rows with gaps of 8 pixels: none touch, so only the limit
  // on the count forces them together.
  for (int i = 0; i < 40; ++i) many.push_back({(i % 8) * 12, (i / 8) * 12, 4, 4});
  mergeDamage(many, whole);
  EXPECT_LE(many.size(), 16u);
  for (int i = 0; i < 40; ++i) {
    PixelRect dot{(i % 8) * 12, (i / 8) * 12, 4, 4};
    bool inside = false;
    // A dot counts only when a single rectangle contains all of it; one split between two
    // rectangles would fail.
    for (const PixelRect& r : many) inside = inside || r.intersection(dot) == dot;
    EXPECT_TRUE(inside) << i;
  }
}

}  // namespace

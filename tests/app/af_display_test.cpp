/*
 * Checks the display helpers of AF: colour transforms and filters, boxes and bitmaps, named debug
 * drawings, and the handling of texts and children. A typical test builds a small display object,
 * passes it to a helper, and compares its bounds, properties or rendered pixels with known
 * numbers. AF remembers debug drawings by container and name between calls, so the tests that use
 * them share a fixture that resets this state after each one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/AF.h"
#include "runtime/color_adjust.h"
#include "runtime/display/render.h"
#include "runtime/display/stage.h"
#include "runtime/error.h"
#include "runtime/trace.h"

using codec::Value;

namespace {

std::shared_ptr<rt::Shape> filledRect(double x, double y, double w, double h, uint32_t color = 0xFF0000) {
  auto shape = rt::Shape::create();
  shape->graphics().beginFill(color);
  shape->graphics().drawRect(x, y, w, h);
  shape->graphics().endFill();
  return shape;
}

// The object's own content drawn into a w x h picture from its origin.
std::shared_ptr<rt::PixelBuffer> picture(const rt::DisplayObject& object, int w, int h) {
  // The buffer starts fully transparent, so a pixel the object does not cover reads as 0.
  auto buffer = rt::PixelBuffer::create(w, h, true, 0);
  rt::renderDisplayObject(object, *buffer);
  return buffer;
}

// --- colour offsets and filters -------------------------------------------------

TEST(AFColour, BrightnessAndColourOffsets) {
  // Brightness becomes an equal offset of 255 times the value on the three colours, rounded with
  // halves upward and not limited to 255: 1.2 gives 306, 0.5 gives 127.5 and so 128, -0.5 gives
  // -127.5 and so -127.
  struct Case {
    double brightness, expected;
  };
  const Case brightness[] = {{1.2, 306}, {2, 510}, {0, 0}, {-0.5, -127}, {1.075, 274}, {0.5, 128}};
  for (const Case& c : brightness) {
    auto shape = rt::Shape::create();
    // The uneven starting transform shows that the helper replaces it whole: multipliers return to
    // 1 and the alpha offset to 0.
    shape->setColorTransform(rt::ColorTransform(0.5, 0.5, 0.5, 0.5, 1, 2, 3, 4));
    AF::setBrightness(*shape, c.brightness);
    EXPECT_EQ(shape->colorTransform(), rt::ColorTransform(1, 1, 1, 1, c.expected, c.expected, c.expected, 0))
        << c.brightness;
  }

  // Unlike brightness, each offset is held within -255 to 255, so 1.5 gives 255 and -2 gives -255.
  // A NaN channel counts as 0.
  struct ColourCase {
    double r, g, b;
    double er, eg, eb;
  };
  const ColourCase colours[] = {
      {1.5, -2, 0.5, 255, -255, 128},
      {std::nan(""), 0.1, -0.1, 0, 26, -25},  // -25.5 rounds up to -25
      {0, 0, 0, 0, 0, 0},
  };
  for (const ColourCase& c : colours) {
    auto shape = rt::Shape::create();
    shape->setColorTransform(rt::ColorTransform(0.5, 0.5, 0.5, 0.5, 1, 2, 3, 4));
    AF::addColor(*shape, c.r, c.g, c.b);
    EXPECT_EQ(shape->colorTransform(), rt::ColorTransform(1, 1, 1, 1, c.er, c.eg, c.eb, 0));
  }
}

TEST(AFColour, FilterLists) {
  auto shape = rt::Shape::create();
  shape->setFilters({rt::GlowFilter{}});
  // Blurs are appended after the filters already set, and repeated calls stack up.
  AF::addBlur(*shape);
  AF::addBlur(*shape, 6, 3);
  rt::FilterList expected = {rt::GlowFilter{}, rt::BlurFilter{2, 2, 1}, rt::BlurFilter{6, 6, 3}};
  EXPECT_EQ(shape->filters(), expected);

  // Unlike a blur, the colour adjustment replaces the whole list, the glow included.
  AF::addAdjustColor(*shape, 10, 10);
  EXPECT_EQ(shape->filters(), (rt::FilterList{rt::ColorMatrixFilter{rt::colorAdjustMatrix(10, 10, 0, 0)}}));

  AF::removeFilters(*shape);
  EXPECT_TRUE(shape->filters().empty());
}

TEST(AFColour, ColourMatrixSettings) {
  EXPECT_EQ(AF::getColorMatrixFilter().matrix, rt::kIdentityColorMatrix);
  // The settings the menus use.
  struct Case {
    int b, c, s, h;
  };
  const Case cases[] = {{10, 0, 0, 155}, {10, 10, 0, 0}, {30, 15, 40, 0}};
  for (const Case& c : cases) {
    rt::ColorMatrix m = AF::getColorMatrixFilter(c.b, c.c, c.s, c.h).matrix;
    EXPECT_EQ(m, rt::colorAdjustMatrix(c.b, c.c, c.s, c.h));
    // Without this, the comparison above would also pass if both sides ignored the settings.
    EXPECT_NE(m, rt::kIdentityColorMatrix);
  }
  // Brightness lifts a mid grey; the alpha channel stays as it was.
  uint32_t grey = rt::applyColorMatrix(AF::getColorMatrixFilter(10).matrix, 0x80808080);
  EXPECT_GT(AF::getRedFromUint(grey), 0x80);
  EXPECT_EQ(grey >> 24, 0x80u);
}

TEST(AFColour, ChannelTexts) {
  EXPECT_EQ(AF::getRGBToUint(255, 0, 128), 0xFF0080u);
  EXPECT_EQ(AF::getRGBToUint(256, 0, 0), 0x1000000u);  // runs into the next byte
  EXPECT_EQ(AF::getRGBToUint(0, 256, 0), 0x010000u);
  EXPECT_EQ(AF::getRGBToString(255, 0, 128), "0xFF0080");
  // Short values are padded to six digits, but longer ones are not cut, so 256 in red shows seven.
  EXPECT_EQ(AF::getRGBToString(1, 2, 3), "0x010203");
  EXPECT_EQ(AF::getRGBToString(256, 0, 0), "0x1000000");
  EXPECT_EQ(AF::getRedFromUint(0x12345678), 0x34);
  EXPECT_EQ(AF::getGreenFromUint(0x12345678), 0x56);
  EXPECT_EQ(AF::getBlueFromUint(0x12345678), 0x78);

  auto red = filledRect(0, 0, 10, 10);
  red->setPosition(100, 100);  // its own position does not count
  // The text is alpha, red, green and blue in lower-case hex without prefix or padding, so an
  // empty spot reads as a single 0.
  EXPECT_EQ(AF::getColorUnderPoint(*red, 5, 5), "ffff0000");
  EXPECT_EQ(AF::getColorUnderPoint(*red, 20, 20), "0");
  EXPECT_EQ(AF::getColorUnderPoint(*filledRect(0, 0, 4, 4, 0x00000F), 1, 1), "ff00000f");
}

// --- boxes, circles and rasterising ---------------------------------------------

TEST(AFShapes, BoxRegistration) {
  // The two words set where 0, 0 lies in the box: with size 100, "center" gives -50 and "right" or
  // "bottom" gives -100. "Center" and "middle" are not recognised and leave the offset at 0.
  struct Case {
    const char* x;
    const char* y;
    rt::Rect expected;
  };
  const Case cases[] = {
      {"center", "center", {-50, -50, 100, 100}}, {"left", "bottom", {0, -100, 100, 100}},
      {"right", "top", {-100, 0, 100, 100}},      {"Center", "middle", {0, 0, 100, 100}},
  };
  for (const Case& c : cases) {
    auto box = AF::getBox(100, 100, c.x, c.y);
    EXPECT_EQ(box->getRect(box.get()), c.expected) << c.x << " " << c.y;
  }
  auto box = AF::getBox(100, 100, "center", "center", 0x999999, 0, 2);
  // The box spans -50 to 50 and the picture starts at 0, 0, so only the lower right quarter is
  // seen.
  auto pixels = picture(*box, 60, 60);
  EXPECT_EQ(pixels->getPixel(25, 25), 0xFF999999u);  // grey fill
  EXPECT_EQ(pixels->getPixel(50, 25), 0xFF000000u);  // black outline, 49 .. 51
}

TEST(AFShapes, RedrawKeepsOrClearsTheEarlierDrawing) {
  auto box = AF::getBox(10, 10, "left", "top");
  // The false at the end keeps the first box, so the bounds join 0 .. 10 with -10 .. 0 into 20. By
  // default the earlier drawing is cleared, as the next call shows.
  AF::redrawBox(box, 10, 10, "right", "bottom", 0x999999, 0, 1, false);
  EXPECT_EQ(box->getRect(box.get()), rt::Rect(-10, -10, 20, 20));
  EXPECT_EQ(AF::redrawBox(box, 10, 10, "right", "bottom"), box);
  EXPECT_EQ(box->getRect(box.get()), rt::Rect(-10, -10, 10, 10));

  auto expectNear = [](const rt::Rect& a, const rt::Rect& b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.width, b.width, 1e-9);
    EXPECT_NEAR(a.height, b.height, 1e-9);
  };
  auto circle = AF::getCircle(10);
  expectNear(circle->getRect(circle.get()), rt::Rect(-10, -10, 20, 20));
  AF::redrawCircle(circle, 5);
  expectNear(circle->getRect(circle.get()), rt::Rect(-5, -5, 10, 10));
}

TEST(AFShapes, BitmapFromClip) {
  auto clip = filledRect(0, 0, 20, 10);
  clip->setPosition(7, 8);
  // By default the bitmap gets 5 extra pixels at the right and bottom: 20 x 10 becomes 25 x 15,
  // and pixel 22, 12 lies in that empty margin. The wrapper takes the clip's position, so the
  // inner bitmap stays at 0.
  auto wrapper = AF::getBitmapFromMC(*clip);
  ASSERT_TRUE(wrapper->bitObj);
  EXPECT_EQ(wrapper->x(), 7);
  EXPECT_EQ(wrapper->y(), 8);
  EXPECT_EQ(wrapper->bitObj->x(), 0);
  EXPECT_EQ(wrapper->bitObj->bitmapData()->width(), 25);
  EXPECT_EQ(wrapper->bitObj->bitmapData()->height(), 15);
  EXPECT_EQ(wrapper->bitObj->pixelSnapping(), rt::PixelSnapping::Never);
  EXPECT_EQ(wrapper->bitObj->bitmapData()->getPixel(1, 1), 0xFFFF0000u);
  EXPECT_EQ(wrapper->bitObj->bitmapData()->getPixel(22, 12), 0u);
  EXPECT_EQ(clip->x(), 7);  // the source is left as it was

  auto centredClip = filledRect(-10, -5, 20, 10);
  // Here the 4 extra pixels are split evenly: the content starts at -10, -5, so the bitmap sits at
  // -12, -7 and its first red pixel is 2, 2.
  auto centred = AF::getBitmapFromMC(*centredClip, true, true, 4);
  EXPECT_EQ(centred->bitObj->x(), -12);
  EXPECT_EQ(centred->bitObj->y(), -7);
  EXPECT_TRUE(centred->bitObj->smoothing());
  EXPECT_EQ(centred->bitObj->bitmapData()->getPixel(2, 2), 0xFFFF0000u);
  EXPECT_EQ(centred->bitObj->bitmapData()->getPixel(1, 1), 0u);

  AF::removeBitmapFromMC(*wrapper);
  EXPECT_FALSE(wrapper->bitObj);
  EXPECT_EQ(wrapper->numChildren(), 0);

  // No margin is added here, and fractional sizes are cut rather than rounded.
  auto only = AF::getBitmapOnly(*filledRect(0, 0, 12.7, 3.2));
  EXPECT_EQ(only->bitmapData()->width(), 12);
  EXPECT_EQ(only->bitmapData()->height(), 3);
  EXPECT_THROW(AF::getBitmapOnly(*rt::Shape::create()), rt::Error);  // nothing to rasterise
}

TEST(AFShapes, BitmapPolygon) {
  auto texture = rt::PixelBuffer::create(2, 2, true, 0xFF00FF00);
  // The 5 moves the triangle right, so its slanted side is y = x - 5. At x 13 that is 8, so y 2 is
  // inside; at x 7 it is 2, so y 8 is outside.
  auto polygon = AF::createBitmapPolygon({{0, 0}, {10, 0}, {10, 10}}, texture, false, 1, 0, 5, 0);
  auto pixels = picture(*polygon, 20, 12);
  EXPECT_EQ(pixels->getPixel(13, 2), 0xFF00FF00u);  // inside the moved triangle
  EXPECT_EQ(pixels->getPixel(2, 2), 0u);            // left of it
  EXPECT_EQ(pixels->getPixel(7, 8), 0u);            // below its slanted side
  EXPECT_EQ(AF::createBitmapPolygon({}, texture)->numChildren(), 0);
}

// --- named debug drawings ---------------------------------------------------------

class AFDebugDrawing : public ::testing::Test {
 protected:
  void TearDown() override { AF::resetStateForTests(); }
  std::shared_ptr<rt::Sprite> container_ = rt::Sprite::create();
};

TEST_F(AFDebugDrawing, SharedClipPilesUpNamedClipIsRedrawn) {
  // The empty name stands for one shared clip that is not cleared between draws: marks of size 5
  // at 0 and 100 span -5 .. 105, which is 110.
  auto shared = AF::drawMark(container_, "", 0, 0, 5);
  EXPECT_EQ(AF::drawMark(container_, "", 100, 100, 5), shared);
  EXPECT_EQ(shared->getRect(shared.get()), rt::Rect(-5, -5, 110, 110));
  EXPECT_FALSE(shared->mouseEnabled());

  // A named clip is cleared before it is drawn again, so only the mark at 100 remains, 95 .. 105.
  auto named = AF::drawMark(container_, "a", 0, 0, 5);
  AF::drawMark(container_, "a", 100, 100, 5);
  EXPECT_EQ(named->getRect(named.get()), rt::Rect(95, 95, 10, 10));
  EXPECT_EQ(container_->numChildren(), 2);

  auto rect = AF::drawRectangle(container_, "r", {1, 2}, {11, 22});
  EXPECT_TRUE(rect->mouseEnabled());
  EXPECT_EQ(rect->getRect(rect.get()), rt::Rect(1, 2, 10, 20));
  EXPECT_EQ(container_->getChildAt(2), rect);  // added on top
}

TEST_F(AFDebugDrawing, PolygonDefaultStyle) {
  AF::drawPolygon(container_, "p", {{2.5, 2.5}, {18.5, 2.5}, {18.5, 18.5}, {2.5, 18.5}, {2.5, 2.5}});
  auto pixels = picture(*container_, 20, 20);
  uint32_t inside = pixels->getPixel(10, 10);
  // At alpha 51 the grey 153 is stored as about 31, and 31 * 255 / 51 reads back as 155, hence the
  // tolerance of 3.
  EXPECT_NEAR(AF::getRedFromUint(inside), 0x99, 3);  // grey, read back through premultiplying
  EXPECT_NEAR(AF::getBlueFromUint(inside), 0x99, 3);
  EXPECT_NEAR(inside >> 24, 51, 1);                 // alpha 0.2
  EXPECT_EQ(pixels->getPixel(2, 10), 0xFF000000u);  // opaque black outline
}

TEST_F(AFDebugDrawing, ClearRemovesOnlyWhatTheNameHolds) {
  auto shared = AF::drawMark(container_, "", 0, 0);
  AF::drawLine(container_, "line", {0, 0}, {5, 5});
  AF::drawCircle(container_, "circle", 0, 0, 3);
  ASSERT_EQ(container_->numChildren(), 3);

  AF::drawClear(container_, "");  // the empty name is not the shared clip here
  EXPECT_EQ(container_->numChildren(), 3);
  AF::drawClear(container_, "line");
  EXPECT_EQ(container_->numChildren(), 2);
  // The shared clip is held under this name, so this call removes it and the next unnamed drawing
  // starts a new one. The old pointer is still held here, so the two clips cannot have the same
  // address.
  AF::drawClear(container_, "_NoClear_");
  EXPECT_EQ(container_->numChildren(), 1);
  EXPECT_NE(AF::drawMark(container_, "", 0, 0), shared);  // a new shared clip
}

TEST_F(AFDebugDrawing, TextsAreCentredAndKeepTheirKind) {
  AF::drawMark(container_, "clip", 0, 0);
  // The name already belongs to a drawing, so the text is ignored and no child is added.
  AF::drawText(container_, "clip", "ignored", 50, 50);
  EXPECT_EQ(container_->numChildren(), 1);

  AF::drawText(container_, "t", "hello", 50, 40, 0x112233, true, 0x445566);
  auto field = std::dynamic_pointer_cast<rt::TextField>(container_->getChildAt(1));
  ASSERT_TRUE(field);
  EXPECT_FALSE(field->mouseEnabled());
  EXPECT_FALSE(field->selectable());
  EXPECT_EQ(field->textColor(), 0x112233u);
  EXPECT_TRUE(field->background());
  EXPECT_EQ(field->backgroundColor(), 0x445566u);
  // The field is 5 wider than its text, but centring uses the text alone: a text 40 wide at x 50
  // gives width 45 and x 30.
  EXPECT_DOUBLE_EQ(field->fieldWidth(), field->textWidth() + 5);
  EXPECT_DOUBLE_EQ(field->x(), 50 - field->textWidth() / 2);
  EXPECT_DOUBLE_EQ(field->y(), 40 - field->textHeight() / 2);
  double shortWidth = field->textWidth();

  AF::drawText(container_, "t", "a much longer text", 10, 10);
  EXPECT_EQ(container_->numChildren(), 2);
  EXPECT_GT(field->textWidth(), shortWidth);
  EXPECT_DOUBLE_EQ(field->fieldWidth(), field->textWidth() + 5);
  EXPECT_DOUBLE_EQ(field->x(), 10 - field->textWidth() / 2);
  EXPECT_TRUE(field->background());  // a false switch leaves the background on

  // A drawing under a text's name draws nothing.
  EXPECT_EQ(AF::drawMark(container_, "t", 0, 0), nullptr);
}

TEST_F(AFDebugDrawing, ButtonsCallBackUntilCleared) {
  std::vector<std::string> calls;
  AF::drawButton(container_, "go", 10, 10, [&](const Value& v) { calls.push_back(v.toText()); }, "first");
  // Reusing the name keeps one field and one listener but replaces the callback, so a click
  // reports only "second".
  AF::drawButton(container_, "go", 10, 10, [&](const Value& v) { calls.push_back(v.toText()); }, "second");
  auto field = std::dynamic_pointer_cast<rt::TextField>(container_->getChildAt(0));
  ASSERT_TRUE(field);
  EXPECT_EQ(field->text(), "go");
  EXPECT_TRUE(field->mouseEnabled());

  rt::MouseEvent click(rt::MouseEvent::CLICK);
  field->dispatchEvent(click);
  EXPECT_EQ(calls, std::vector<std::string>{"second"});  // one handler, the latest record

  AF::drawClear(container_, "go");
  EXPECT_EQ(container_->numChildren(), 0);
  rt::MouseEvent again(rt::MouseEvent::CLICK);
  // Dispatches straight to the detached field, which the test still holds, to show that clearing
  // also disconnected the callback.
  field->dispatchEvent(again);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(AFDebugDrawing, TablesBelongToTheirContainer) {
  // Names are looked up per container, so the same name in two containers gives two clips.
  auto other = rt::Sprite::create();
  auto mine = AF::drawMark(container_, "m", 0, 0);
  auto theirs = AF::drawMark(other, "m", 0, 0);
  EXPECT_NE(mine, theirs);
  EXPECT_EQ(other->numChildren(), 1);
}

// --- texts and children --------------------------------------------------------------

TEST(AFChildren, TextsInReelsButtonsAndContainers) {
  auto reel = rt::MovieClip::create();
  std::vector<std::shared_ptr<rt::TextField>> fields;
  for (int frame = 1; frame <= 3; ++frame) {
    auto holder = rt::Sprite::create();  // not a text field: skipped
    reel->placeOnFrame(holder, frame);
    fields.push_back(rt::TextField::create());
    reel->placeOnFrame(fields.back(), frame);
  }
  reel->gotoAndStop(1);
  // Each field exists on one frame only, so the helper has to visit all the frames; it leaves the
  // reel stopped on the last one.
  AF::setTextInReel(*reel, "Level 3");
  for (const auto& f : fields) EXPECT_EQ(f->text(), "Level 3");
  EXPECT_EQ(reel->currentFrame(), 3);
  EXPECT_FALSE(reel->isPlaying());

  auto up = rt::Sprite::create();
  auto upText = up->add(rt::TextField::create());
  auto over = rt::Sprite::create();  // no text field
  auto down = rt::Sprite::create();
  auto downText = down->add(rt::TextField::create());
  // A state without a text field, here over, does not keep the others from being set.
  AF::setTextInButton(up, over, down, "Play");
  EXPECT_EQ(upText->text(), "Play");
  EXPECT_EQ(downText->text(), "Play");

  auto box = rt::Sprite::create();
  box->add(rt::TextField::create())->setText("one");
  auto two = box->add(rt::TextField::create());
  two->setText("two");
  EXPECT_EQ(AF::findTextFieldByText(*box, "two"), two);
  EXPECT_EQ(AF::findTextFieldByText(*box, "Two"), nullptr);
}

TEST(AFChildren, ScanPoints) {
  auto clip = rt::Sprite::create();
  clip->setPosition(100, 200);
  // No marker at all gives an empty list, which differs from the absent result at the end of this
  // test.
  EXPECT_EQ(AF::scanMCPoints(*clip, "p"), std::vector<rt::Point>{});
  // Markers are read from p0 upward until a number is missing, and the results include the clip's
  // own position: p1 at 1, 10 in a clip at 100, 200 gives 101, 210.
  for (int i = 0; i < 3; ++i) {
    auto marker = clip->add(rt::Sprite::create());
    marker->setName("p" + std::to_string(i));
    marker->setPosition(i, 10 * i);
  }
  clip->add(rt::Sprite::create())->setName("p4");  // after the gap: not reached
  EXPECT_EQ(AF::scanMCPoints(*clip, "p"), (std::vector<rt::Point>{{100, 200}, {101, 210}, {102, 220}}));

  // Closes the gap, so the run now goes from p0 to p100; these 101 markers give no result instead
  // of a shortened list.
  for (int i = 3; i <= 100; ++i) clip->add(rt::Sprite::create())->setName("p" + std::to_string(i));
  EXPECT_FALSE(AF::scanMCPoints(*clip, "p").has_value());
}

TEST(AFChildren, LocalToLocalAndClickTrace) {
  auto stage = rt::Stage::create(200, 200);
  auto a = stage->add(rt::Sprite::create());
  a->setPosition(10, 20);
  auto b = stage->add(rt::Sprite::create());
  b->setPosition(50, 50);
  b->setScale(2);
  rt::Point p(5, 5);
  // The point goes through stage coordinates: 5, 5 in a is 15, 25 on the stage, and in b that
  // becomes (15 - 50) / 2 and (25 - 50) / 2.
  EXPECT_EQ(AF::localToLocal(p, *a, *b), rt::Point(-17.5, -12.5));
  EXPECT_EQ(p, rt::Point(5, 5));

  auto target = a->add(rt::Sprite::create());
  target->setPosition(30, 30);
  target->graphics().beginFill(0);
  target->graphics().drawRect(0, 0, 20, 20);
  target->graphics().endFill();
  AF::setTraceCoordinatesOnClick(*a);
  rt::TraceCapture capture;
  // The target starts at 40, 50 on the stage, so this click is traced as 5, 5.5 in the clicked
  // child's coordinates; in those of a it would be 35, 35.5.
  stage->handlePointerDown(45, 55.5);
  stage->handlePointerUp(45, 55.5);
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"x:5, y:5.5"});
}

}  // namespace

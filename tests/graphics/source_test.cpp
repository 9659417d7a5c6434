// Picture sources, their containers and the shared placeholder.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "graphics/BitmapContainer.h"
#include "graphics/BitmapDataSource.h"
#include "graphics/InvalidBitmapData.h"
#include "runtime/display/sprite.h"
#include "runtime/error.h"
#include "runtime/filters.h"
#include "runtime/trace.h"
#include "support/golden.h"
#include "test_art.h"

namespace {

// A source of a w x h picture with the given offsets.
BitmapDataSource::Ptr sourceOf(int w, int h, double offsetX, double offsetY, bool transparent = true) {
  // Fills the fields directly instead of drawing an object, so a test can choose size and offsets
  // freely. The original size has to be set by hand to agree with the picture.
  auto s = BitmapDataSource::create();
  s->bitmapData = rt::PixelBuffer::create(w, h, transparent, 0xFF808080);
  s->offsetX = offsetX;
  s->offsetY = offsetY;
  s->originalWidth = w;
  s->originalHeight = h;
  return s;
}

// Four rows of five, for red, green, blue and alpha, with a constant in the last column. Red
// becomes 255, green and blue 0, and alpha is kept: 0xFF808080 turns into 0xFFFF0000.
const rt::ColorMatrixFilter kToRed{{0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}};

TEST(BitmapDataSource, RasterisesAtTheBoundsWithMargins) {
  // At (100, 50) in its parent, bounds from (60.5, 20), 79.2 x 60.
  auto parent = rt::Sprite::create();
  auto object = testart::box(-39.5, -30, 79.2, 60);
  object->setPosition(100, 50);
  parent->addChild(object);
  auto source = BitmapDataSource::create(object, true, 10, 10);
  ASSERT_TRUE(source->bitmapData);
  // 79.2 rounds up to 80, and a margin of 10 on both sides makes 100.
  EXPECT_EQ(source->bitmapData->width(), 100);
  EXPECT_EQ(source->bitmapData->height(), 80);
  // The offset is relative to the object's own origin and not to its parent: -39.5 less the margin
  // of 10.
  EXPECT_DOUBLE_EQ(source->offsetX, -49.5);
  EXPECT_DOUBLE_EQ(source->offsetY, -40);
  // The original size is the rounded one without margins.
  EXPECT_DOUBLE_EQ(source->originalWidth, 80);
  EXPECT_DOUBLE_EQ(source->originalHeight, 60);
  // The bounds' corner lands on the margin.
  EXPECT_EQ(source->bitmapData->getPixel(9, 40), 0u);
  // With a margin of 10 the box starts at column 10: column 9 is still clear and column 11 has the
  // box's colour.
  EXPECT_EQ(source->bitmapData->getPixel(11, 40), 0xFF336699u);
}

TEST(BitmapDataSource, ScaleRotationAndColourCountButTheObjectIsLeftAlone) {
  // Turned a quarter and doubled, the 10 x 20 box becomes 40 wide and 20 high and reaches from x =
  // -40 to 0. The colour transform adds 255 to the red of a black box.
  auto object = testart::box(0, 0, 10, 20, 0x000000);
  object->setRotation(90);
  object->setScale(2);
  object->setColorTransform(rt::ColorTransform(1, 1, 1, 1, 255, 0, 0, 0));
  auto source = BitmapDataSource::create(object);
  EXPECT_EQ(source->bitmapData->width(), 40);
  EXPECT_EQ(source->bitmapData->height(), 20);
  EXPECT_DOUBLE_EQ(source->offsetX, -40);
  EXPECT_EQ(source->bitmapData->getPixel(20, 10), 0xFFFF0000u);
  // Drawing must leave the object as it was: still without a parent and still turned.
  EXPECT_EQ(object->parent(), nullptr);
  EXPECT_DOUBLE_EQ(object->rotation(), 90);
}

TEST(BitmapDataSource, CutBoundsGiveTheRectanglesSize) {
  auto object = testart::box(0, 0, 10, 10);
  // The rectangle replaces the object's own bounds, so the picture is 30 x 20 although the box is
  // 10 x 10. The box then covers pixels 5 to 14 on both axes: (6, 6) is inside it and (29, 19) is
  // background.
  auto clear = BitmapDataSource::create(object, true, 0, 0, rt::Rect(-5, -5, 30, 20));
  EXPECT_EQ(clear->bitmapData->width(), 30);
  EXPECT_EQ(clear->bitmapData->height(), 20);
  EXPECT_DOUBLE_EQ(clear->offsetX, -5);
  EXPECT_EQ(clear->bitmapData->getPixel(29, 19), 0u);
  EXPECT_EQ(clear->bitmapData->getPixel(6, 6), 0xFF336699u);
  auto opaque = BitmapDataSource::create(object, false, 0, 0, rt::Rect(-5, -5, 30, 20));
  // An opaque picture has a white background where the transparent one has clear pixels.
  EXPECT_EQ(opaque->bitmapData->getPixel(29, 19), 0xFFFFFFFFu);
}

TEST(BitmapDataSource, EmptySourceAndItsOperations) {
  auto empty = BitmapDataSource::create();
  EXPECT_EQ(empty->bitmapData, nullptr);
  EXPECT_DOUBLE_EQ(empty->originalWidth, 0);
  // Without a picture, scaling and filtering do nothing and still return the source, so chained
  // calls keep working.
  EXPECT_EQ(empty->scale(2, 2), empty);
  EXPECT_EQ(empty->applyFilter(kToRed), empty);
  EXPECT_EQ(empty->getClone()->bitmapData, nullptr);
}

// The fields ending in 2 hold the values expected after scaling by sx and sy.
struct ScaleCase {
  const char* name;
  int w, h;
  double offsetX, offsetY, sx, sy;
  int w2, h2;
  double offsetX2, offsetY2;
};
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class SourceScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(SourceScale, SizeAndOffsets) {
  const ScaleCase& c = GetParam();
  auto source = sourceOf(c.w, c.h, c.offsetX, c.offsetY);
  // Holding the old buffer keeps it from being freed, so the new one can't turn up at the same
  // address and spoil the comparison.
  auto old = source->bitmapData;
  EXPECT_EQ(source->scale(c.sx, c.sy), source);
  // Scaling always gives these cases a new buffer, even the one with factor 1.
  EXPECT_NE(source->bitmapData, old);
  EXPECT_EQ(source->bitmapData->width(), c.w2);
  EXPECT_EQ(source->bitmapData->height(), c.h2);
  EXPECT_DOUBLE_EQ(source->offsetX, c.offsetX2);
  EXPECT_DOUBLE_EQ(source->offsetY, c.offsetY2);
  // The original size is scaled without rounding: 101 * 0.5 stays 50.5 while the picture becomes
  // 51 wide.
  EXPECT_DOUBLE_EQ(source->originalWidth, c.w * std::abs(c.sx));
}

// Half a pixel goes up in the size: 41 * 0.5 = 20.5 gives 21. A factor of -2 works like 2: the
// width grows from 10 to 20 and the offset from -5 to -10, with no mirroring.
INSTANTIATE_TEST_SUITE_P(
    Cases, SourceScale,
    ::testing::Values(ScaleCase{"Half", 101, 41, -50.5, -20.5, 0.5, 0.5, 51, 21, -25.5, -10.5},
                      ScaleCase{"SignsDropped", 10, 10, -5, -5, -2, 0.5, 20, 5, -10, -3},
                      ScaleCase{"Unscaled", 10, 6, -3, -1, 1, 1, 10, 6, -3, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BitmapDataSource, ScaleToNoPixelsIsRefusedAndChangesNothing) {
  auto source = sourceOf(10, 10, -5, -5);
  auto old = source->bitmapData;
  // A width of 10 * 0.01 = 0.1 leaves no pixel. The error has to come before anything is changed,
  // so picture, offset and original size are checked afterwards.
  EXPECT_THROW(source->scale(0.01, 1), rt::Error);
  EXPECT_EQ(source->bitmapData, old);
  EXPECT_DOUBLE_EQ(source->offsetX, -5);
  EXPECT_DOUBLE_EQ(source->originalWidth, 10);
}

TEST(BitmapDataSource, CloneIsIndependent) {
  auto source = sourceOf(4, 4, -2, -1);
  // The filter writes into the clone's picture. If the clone shared its buffer with the source,
  // the source would turn red as well.
  auto clone = source->getClone()->applyFilter(kToRed);
  EXPECT_EQ(clone->bitmapData->getPixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(source->bitmapData->getPixel(0, 0), 0xFF808080u);
  EXPECT_DOUBLE_EQ(clone->offsetX, -2);
  EXPECT_DOUBLE_EQ(clone->originalHeight, 4);
}

TEST(BitmapDataSource, DrawOverPaintsAtTheCorner) {
  auto source = sourceOf(4, 4, 0, 0);
  source->drawOver(*testart::solid(2, 2, 0xFF0000FF));
  // The 2 x 2 picture covers pixels 0 and 1 on each axis, so (1, 1) is painted and (2, 2) keeps
  // the grey.
  EXPECT_EQ(source->bitmapData->getPixel(1, 1), 0xFF0000FFu);
  EXPECT_EQ(source->bitmapData->getPixel(2, 2), 0xFF808080u);
}

TEST(BitmapContainer, ShowsTheSourceByReferenceUntilItIsScaled) {
  auto source = sourceOf(10, 10, -5, -4);
  auto container = BitmapContainer::create(false, true)->setSource(source);
  EXPECT_EQ(container->bitmap->bitmapData(), source->bitmapData);
  EXPECT_DOUBLE_EQ(container->bitmap->x(), -5);
  EXPECT_DOUBLE_EQ(container->bitmap->y(), -4);
  EXPECT_EQ(container->bitmapDataSource, source);
  EXPECT_TRUE(container->bitmap->smoothing());

  // The filter changes the pixels in place, so the container shows the result without being told.
  source->applyFilter(kToRed);
  EXPECT_EQ(container->bitmap->bitmapData()->getPixel(0, 0), 0xFFFF0000u);
  auto before = source->bitmapData;
  source->scale(2, 2);
  // Scaling swaps in a new buffer instead, and the container's bitmap goes on showing the old one
  // until setSource is called again.
  EXPECT_EQ(container->bitmap->bitmapData(), before);
  container->setSource(source);
  EXPECT_EQ(container->bitmap->bitmapData(), source->bitmapData);

  auto copy = container->getCopy();
  // The copy shares the source itself, not a clone of it, and takes over the smoothing.
  EXPECT_EQ(copy->bitmapDataSource, source);
  EXPECT_EQ(copy->bitmap->bitmapData(), source->bitmapData);
  EXPECT_TRUE(copy->bitmap->smoothing());
}

TEST(BitmapContainer, MissingSourceShowsThePlaceholderCentred) {
  rt::TraceCapture trace;
  auto container = BitmapContainer::create()->setSource(nullptr);
  EXPECT_EQ(trace.lines(),
            (std::vector<std::string>{"warning: invalid bitmapDataSource at com.kelmo.graphics.BitmapContainer"}));
  // The container ends up with the shared placeholder as its source, not with null, so later code
  // finds a picture there.
  EXPECT_EQ(container->bitmapDataSource, InvalidBitmapData::source());
  EXPECT_DOUBLE_EQ(container->bitmap->x(), -26);
  EXPECT_DOUBLE_EQ(container->bitmap->y(), -26);
}

TEST(BitmapContainer, BuildsFromADisplayObject) {
  // A box 4 wide with a margin of 1 on each side makes 6, and its left edge moves from -2 to -3.
  auto container = BitmapContainer::create()->buildFromDisplayObject(testart::box(-2, -2, 4, 4), 1);
  EXPECT_EQ(container->bitmap->bitmapData()->width(), 6);
  EXPECT_DOUBLE_EQ(container->bitmap->x(), -3);
}

// --- the placeholder --------------------------------------------------------------

TEST(InvalidBitmapData, PlaceholderPicture) {
  const auto& placeholder = InvalidBitmapData::source();
  ASSERT_TRUE(placeholder->bitmapData);
  EXPECT_EQ(placeholder->bitmapData->width(), 52);
  EXPECT_EQ(placeholder->bitmapData->height(), 52);
  EXPECT_DOUBLE_EQ(placeholder->offsetX, -26);
  EXPECT_DOUBLE_EQ(placeholder->offsetY, -26);
  EXPECT_EQ(placeholder->bitmapData->getPixel(26, 10), 0xFFFFF2F2u);  // fill between the diagonals
  EXPECT_EQ(placeholder->bitmapData->getPixel(26, 26), 0xFFBF0000u);  // where the diagonals cross
  EXPECT_EQ(placeholder->bitmapData->getPixel(26, 0), 0xFFBF0000u);   // outline
  // Comparing addresses shows that every call hands out the same pointer object, not an equal
  // copy.
  EXPECT_EQ(&InvalidBitmapData::source(), &placeholder);
  EXPECT_GOLDEN(*placeholder->bitmapData, "graphics/placeholder");
}

TEST(InvalidBitmapData, EmptyObjectSharesThePlaceholderAndFilteringItLeavesThePlaceholderAlone) {
  // An empty sprite has nothing to draw, so the source borrows the placeholder's buffer but keeps
  // offset and original size at 0.
  auto shared = BitmapDataSource::create(rt::Sprite::create());
  const auto& placeholder = InvalidBitmapData::source();
  EXPECT_EQ(shared->bitmapData, placeholder->bitmapData);
  EXPECT_DOUBLE_EQ(shared->offsetX, 0);
  EXPECT_DOUBLE_EQ(shared->originalWidth, 0);

  const uint32_t fill = placeholder->bitmapData->getPixel(26, 10);
  shared->applyFilter(kToRed);
  // The borrowed buffer must be replaced before it is written to, or each source that shows the
  // placeholder would change with it.
  EXPECT_NE(shared->bitmapData, placeholder->bitmapData);
  EXPECT_EQ(shared->bitmapData->getPixel(26, 10), 0xFFFF0000u);
  EXPECT_EQ(placeholder->bitmapData->getPixel(26, 10), fill);

  auto drawnOn = BitmapDataSource::create(rt::Sprite::create());
  // Drawing over a borrowed picture has to make a copy first too, just as filtering does.
  drawnOn->drawOver(*testart::solid(52, 52, 0xFF00FF00));
  EXPECT_EQ(placeholder->bitmapData->getPixel(26, 10), fill);

  // The placeholder itself never changes.
  auto before = placeholder->bitmapData;
  // Called on the placeholder itself, both operations are ignored: same buffer, same pixels, same
  // offset.
  placeholder->applyFilter(kToRed);
  placeholder->scale(2, 2);
  EXPECT_EQ(placeholder->bitmapData, before);
  EXPECT_EQ(placeholder->bitmapData->getPixel(26, 10), fill);
  EXPECT_DOUBLE_EQ(placeholder->offsetX, -26);
}

}  // namespace

// The screen-clipped textured polygon: the clip rectangle through the
// display chain (rotation included), what is drawn and where the border
// runs, the draw offset against the pattern, and the texture's life.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "graphics/BitmapDataTexture.h"
#include "runtime/display/render.h"
#include "runtime/display/sprite.h"
#include "runtime/display/stage.h"
#include "runtime/error.h"
#include "runtime/trace.h"
#include "test_art.h"

namespace {

using Points = std::vector<rt::Point>;

// A 20 x 20 pattern: left half red, right half blue.
rt::PixelBufferPtr halves() {
  // Two colours let a test read from a pixel which part of the repeating pattern lies there.
  auto p = rt::PixelBuffer::create(20, 20, true, 0xFFFF0000);
  p->fillRect(rt::PixelRect{10, 0, 10, 20}, 0xFF0000FF);
  return p;
}

// A stage with one untransformed container, so container and stage coordinates agree until a test
// moves or turns the container.
struct Scene {
  Scene() : stage(rt::Stage::create(640, 480)), container(rt::Sprite::create()) { stage->addChild(container); }
  rt::PixelBuffer draw() const {
    // Starts fully clear, so a pixel that nothing was drawn on reads 0. The picture covers just
    // the top-left 160 x 120 of the stage.
    rt::PixelBuffer picture(160, 120, true, 0);
    rt::renderDisplayObject(*stage, picture);
    return picture;
  }
  std::shared_ptr<rt::Stage> stage;
  std::shared_ptr<rt::Sprite> container;
};

// Drops alpha, for checks that are about the colour alone.
uint32_t rgb(uint32_t argb) { return argb & 0xFFFFFF; }

// Position, scale and rotation belong to the outer sprite and offset is the polygon's draw offset.
// The expected rectangle is stageRect as seen in the polygon's own coordinates.
struct ClipCase {
  const char* name;
  rt::Point position;
  double scale, rotation;
  rt::Point offset;
  rt::Rect stageRect;
  rt::Rect expected;
};
void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

class ClipRectangle : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipRectangle, InThePolygonsCoordinates) {
  const ClipCase& c = GetParam();
  Scene scene;
  // The transform sits on the holder's parent, not on the holder given to the texture, so the
  // result is right only if the whole display chain is followed.
  auto physics = rt::Sprite::create();
  physics->setPosition(c.position.x, c.position.y);
  physics->setScale(c.scale);
  physics->setRotation(c.rotation);
  scene.stage->addChild(physics);
  auto holder = rt::Sprite::create();
  physics->addChild(holder);
  BitmapDataTexture texture(holder, 640, 480, halves());
  texture.setPointList(std::make_shared<Points>(Points{{0, 0}, {10, 0}, {10, 10}}), c.offset.x, c.offset.y);
  auto rect = texture.clipRectangle(c.stageRect.x, c.stageRect.y, c.stageRect.width, c.stageRect.height);
  // The result may be empty, and the lines below dereference it, so the test stops here in that
  // case.
  ASSERT_TRUE(rect);
  // The tolerance allows for rounding in the sine and cosine of the turned cases.
  EXPECT_NEAR(rect->left(), c.expected.left(), 1e-9);
  EXPECT_NEAR(rect->top(), c.expected.top(), 1e-9);
  EXPECT_NEAR(rect->right(), c.expected.right(), 1e-9);
  EXPECT_NEAR(rect->bottom(), c.expected.bottom(), 1e-9);
}

// ScaledAndMoved: stage x runs from 100 to 740; less 100 and halved that is 0 to 320, and less the
// offset 7 it is -7 to 313. TurnedAboutAPoint: polygon y is 400 minus stage x, so 0 to 640 becomes
// 400 down to -240.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClipRectangle,
    ::testing::Values(
        ClipCase{"Plain", {0, 0}, 1, 0, {7, 3}, {0, 0, 640, 480}, rt::Rect::fromEdges(-7, -3, 633, 477)},
        ClipCase{"ScaledAndMoved", {100, 50}, 2, 0, {7, 3}, {100, 50, 640, 480}, rt::Rect::fromEdges(-7, -3, 313, 237)},
        // Turned a quarter: the stage lies along the negative y axis of the
        // polygon, not over its first quadrant.
        ClipCase{"Turned", {0, 0}, 1, 90, {0, 0}, {0, 0, 640, 480}, rt::Rect::fromEdges(0, -640, 480, 0)},
        ClipCase{"TurnedAboutAPoint", {400, 0}, 1, 90, {0, 0}, {0, 0, 640, 480}, rt::Rect::fromEdges(0, -240, 480, 400)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BitmapDataTexture, TurnedContainerShowsAllOfWhatIsOnScreen) {
  // Turned a quarter about stage (400, 0): the polygon's x runs down the
  // screen, so its far end (x 240 .. 400) lies at stage y 240 .. 400.
  Scene scene;
  scene.container->setPosition(400, 0);
  scene.container->setRotation(90);
  BitmapDataTexture texture(scene.container, 640, 480, testart::solid(8, 8, 0xFF00FF00));
  texture.setPointList(std::make_shared<Points>(Points{{0, 0}, {400, 0}, {400, 50}, {0, 50}}));
  texture.render(0, 0, 640, 480);
  rt::PixelBuffer picture(640, 480, true, 0);
  rt::renderDisplayObject(*scene.stage, picture);
  // Stage (375, 100) is polygon (100, 25), and the next check at (375, 350) is polygon (350, 25),
  // in the far end that a clip ignoring the rotation could lose.
  EXPECT_EQ(picture.getPixel(375, 100), 0xFF00FF00u);
  EXPECT_EQ(picture.getPixel(375, 350), 0xFF00FF00u);
}

TEST(BitmapDataTexture, NothingShowsBeforeTheFirstRender) {
  Scene scene;
  BitmapDataTexture texture(scene.container, 640, 480, halves());
  // The constructor already puts the texture's sprite into the container.
  EXPECT_EQ(scene.container->getChildAt(0), texture.getSprite());
  texture.setPointList(std::make_shared<Points>(Points{{10, 10}, {50, 10}, {50, 50}}));
  texture.setBorderLine(0, 0, 2, 0x00FF00);
  // Setting points and border only stores them; the shape is added to the sprite by render().
  EXPECT_EQ(texture.getSprite()->numChildren(), 0);
  texture.render(0, 0, 640, 480);
  EXPECT_EQ(texture.getSprite()->numChildren(), 1);
  EXPECT_FALSE(texture.getShape()->graphics().isEmpty());
}

TEST(BitmapDataTexture, PolygonOffTheRectangleClearsTheLastDrawing) {
  Scene scene;
  BitmapDataTexture texture(scene.container, 640, 480, halves());
  auto points = std::make_shared<Points>(Points{{10, 10}, {50, 10}, {50, 50}});
  texture.setPointList(points);
  texture.render(0, 0, 640, 480);
  ASSERT_FALSE(texture.getShape()->graphics().isEmpty());
  // This rectangle misses the polygon altogether. The old drawing has to be cleared, or the
  // polygon would stay visible where it was last drawn.
  texture.render(1000, 1000, 640, 480);
  EXPECT_TRUE(texture.getShape()->graphics().isEmpty());
}

TEST(BitmapDataTexture, BorderRunsOnlyAlongThePolygonsOwnEdges) {
  // A square from (20, 20) to (60, 60), drawn with an offset of (10, 5),
  // under a stage rectangle that cuts it at x = 50 and y = 40.
  Scene scene;
  BitmapDataTexture texture(scene.container, 640, 480, testart::solid(4, 4, 0xFFFFFFFF));
  // With the offset the square is drawn from (30, 25) to (70, 65), so the 60 x 45 rectangle below
  // cuts through its right and lower parts.
  texture.setPointList(std::make_shared<Points>(Points{{20, 20}, {60, 20}, {60, 60}, {20, 60}}), 10, 5);
  texture.setBorderLine(0, 0, 2, 0x000000);
  // Clipping creates new edges along x = 60 and y = 45. They close the fill but are no edges of
  // the polygon, so no border may run there.
  texture.render(0, 0, 60, 45);
  rt::PixelBuffer picture = scene.draw();
  EXPECT_EQ(rgb(picture.getPixel(30, 25)), 0x000000u);   // top-left corner: the polygon's own edges
  EXPECT_EQ(rgb(picture.getPixel(45, 25)), 0x000000u);   // top edge
  EXPECT_EQ(rgb(picture.getPixel(30, 35)), 0x000000u);   // left edge
  EXPECT_EQ(picture.getPixel(45, 35), 0xFFFFFFFFu);      // texture inside
  EXPECT_EQ(picture.getPixel(59, 35), 0xFFFFFFFFu);      // along the cut at x = 60: no border
  EXPECT_EQ(picture.getPixel(45, 44), 0xFFFFFFFFu);      // along the cut at y = 45: no border
  EXPECT_EQ(picture.getPixel(61, 35), 0u);               // cut off
  EXPECT_EQ(picture.getPixel(45, 46), 0u);
}

TEST(BitmapDataTexture, WhollyInsideHasItsBorderAllRound) {
  Scene scene;
  BitmapDataTexture texture(scene.container, 640, 480, testart::solid(4, 4, 0xFFFFFFFF));
  texture.setPointList(std::make_shared<Points>(Points{{20, 20}, {60, 20}, {60, 60}, {20, 60}}));
  texture.setBorderLine(0, 0, 2, 0xFF0000);
  texture.render(0, 0, 640, 480);
  rt::PixelBuffer picture = scene.draw();
  // The middle of each side: with nothing cut away, all four sides carry the border.
  for (rt::Point p : {rt::Point(40, 20), rt::Point(60, 40), rt::Point(40, 60), rt::Point(20, 40)})
    EXPECT_EQ(picture.getPixel(static_cast<int>(p.x), static_cast<int>(p.y)), 0xFFFF0000u) << p.x << "," << p.y;
  EXPECT_EQ(picture.getPixel(40, 40), 0xFFFFFFFFu);
}

TEST(BitmapDataTexture, CoveringTheRectangleFillsItWithoutBorder) {
  Scene scene;
  BitmapDataTexture texture(scene.container, 640, 480, testart::solid(4, 4, 0xFFFFFFFF));
  // No corner and no edge of this polygon lies inside the rectangle, so the visible part is the
  // rectangle itself and there is no border to draw.
  texture.setPointList(std::make_shared<Points>(Points{{-100, -100}, {800, -100}, {800, 800}, {-100, 800}}));
  texture.setBorderLine(0, 0, 4, 0xFF0000);
  texture.render(0, 0, 160, 120);
  rt::PixelBuffer picture = scene.draw();
  // The rectangle has the size of the picture, so a border wrongly drawn round it would show in
  // these two corners.
  EXPECT_EQ(picture.getPixel(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(picture.getPixel(159, 119), 0xFFFFFFFFu);
  EXPECT_EQ(picture.getPixel(80, 60), 0xFFFFFFFFu);
}

TEST(BitmapDataTexture, DrawOffsetMovesTheOutlineNotThePattern) {
  Scene scene;
  BitmapDataTexture texture(scene.container, 640, 480, halves());
  // The outline moves to x 10 to 30 and y 5 to 25, while the pattern still starts at the
  // container's origin and repeats every 20 pixels.
  texture.setPointList(std::make_shared<Points>(Points{{0, 0}, {20, 0}, {20, 20}, {0, 20}}), 10, 5);
  texture.render(0, 0, 640, 480);
  rt::PixelBuffer picture = scene.draw();
  EXPECT_EQ(picture.getPixel(5, 10), 0u);                // left of the moved outline
  EXPECT_EQ(rgb(picture.getPixel(14, 15)), 0x0000FFu);  // pattern x 14: its blue half
  EXPECT_EQ(rgb(picture.getPixel(25, 15)), 0xFF0000u);  // pattern x 25 = 5: red again

  rt::PixelBuffer before = scene.draw();
  // Setting these offsets must not change what is drawn. The 40 x 40 area compared below takes in
  // the whole outline.
  texture.setBitmapOffsetX(7);
  texture.setBitmapOffsetY(3);
  texture.render(0, 0, 640, 480);
  rt::PixelBuffer after = scene.draw();
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(before.getPixel(x, y), after.getPixel(x, y)) << x << "," << y;
}

TEST(BitmapDataTexture, BorderLineNeedsAPointListAndBlanksUntilTheNextRender) {
  Scene scene;
  BitmapDataTexture texture(scene.container, 640, 480, halves());
  try {
    // No point list has been set yet, so this has to throw; getting past it fails the test.
    texture.setBorderLine(0, 0);
    FAIL() << "no error";
  } catch (const rt::Error& e) {
    EXPECT_STREQ(e.what(), "can't set border line without setting PointList");
  }
  // The refused call must not leave half a border behind.
  EXPECT_FALSE(texture.borderExist());

  texture.setPointList(std::make_shared<Points>(Points{{10, 10}, {50, 10}, {50, 50}}));
  texture.render(0, 0, 640, 480);
  // A new border clears the shape at once, and the polygon stays invisible until the next
  // render(). Callers that change the border therefore have to render again.
  texture.setBorderLine(1, 1, 3, 0x123456);
  EXPECT_TRUE(texture.getShape()->graphics().isEmpty());
  EXPECT_TRUE(texture.borderExist());
  EXPECT_EQ(texture.getBorderThickness(), 3);
  EXPECT_EQ(texture.getBorderColor(), 0x123456u);
  texture.render(0, 0, 640, 480);
  EXPECT_FALSE(texture.getShape()->graphics().isEmpty());
  texture.removeBorder();
  EXPECT_FALSE(texture.borderExist());
}

TEST(BitmapDataTexture, PointListIsHeldByReferenceAndItsBoxKept) {
  Scene scene;
  BitmapDataTexture texture(scene.container, 640, 480, halves());
  auto points = std::make_shared<Points>(Points{{5, -2}, {30, 8}, {-4, 12}});
  texture.setPointList(points, 1, 2);
  // The box holds the smallest and largest coordinates of the three points: x from -4 to 30, y
  // from -2 to 12. The draw offset (1, 2) is not included.
  EXPECT_DOUBLE_EQ(texture.getStartX(), -4);
  EXPECT_DOUBLE_EQ(texture.getStartY(), -2);
  EXPECT_DOUBLE_EQ(texture.getEndX(), 30);
  EXPECT_DOUBLE_EQ(texture.getEndY(), 12);
  EXPECT_EQ(texture.getBitmapDataWidth(), 20);
}

TEST(BitmapDataTexture, DestroyedTextureLeavesItsSpriteAndDrawsNothing) {
  Scene scene;
  BitmapDataTexture texture(scene.container, 640, 480, halves());
  texture.setPointList(std::make_shared<Points>(Points{{10, 10}, {50, 10}, {50, 50}}));
  texture.render(0, 0, 640, 480);
  // Taken before destroy(), so the sprite can still be examined afterwards.
  auto sprite = texture.getSprite();
  texture.destroy();
  // Destroying empties the sprite but leaves it in the container; whoever owns the container has
  // to remove it.
  EXPECT_EQ(sprite->parent(), scene.container.get());
  EXPECT_EQ(sprite->numChildren(), 0);
  // Rendering a destroyed texture does nothing, whereas setting a border throws, as it does when
  // no point list was ever set.
  texture.render(0, 0, 640, 480);
  EXPECT_EQ(sprite->numChildren(), 0);
  EXPECT_THROW(texture.setBorderLine(0, 0), rt::Error);
}

// --- the earlier clip ---------------------------------------------------------------

TEST(BitmapDataTextureOld, TracesACallThatRebuildsThePolygon) {
  Scene scene;
  BitmapDataTexture texture(scene.container, 640, 480, halves());
  texture.setPointList(std::make_shared<Points>(Points{{1, 2}, {3.5, -4}}));
  texture.setBorderLine(0, 0, 2, 255);
  // Created after the setup, so it holds nothing but the lines of the call below.
  rt::TraceCapture trace;
  // The traced text lists the points, then the border thickness 2 and the colour as a decimal 255.
  // Whole numbers are printed without a fraction, others as they are, like 3.5.
  texture.tracePolygonDrawFunction();
  EXPECT_EQ(trace.lines(),
            (std::vector<std::string>{"AF::createBitmapPolygon({\n{1, 2},\n{3.5, -4}\n}, bitmapData, true, 2, 255);"}));
}

TEST(BitmapDataTextureOld, WholeListOrNothing) {
  Scene scene;
  BitmapDataTexture texture(scene.container, 640, 480, halves());
  // The first point lies outside the 100 x 100 rectangle and the other two inside, and the list as
  // a whole is accepted. In the second list no point is inside.
  const Points inside = {{200, 200}, {10, 10}, {20, 10}};
  const Points away = {{500, 500}, {600, 500}, {600, 600}};
  EXPECT_TRUE(texture.getAllPolygon(inside, 0, 0, 100, 100));
  EXPECT_FALSE(texture.getAllPolygon(away, 0, 0, 100, 100));
  // The last two arguments are the point tested: (5, 5) is inside the square, while (15, 5) lies
  // to the right of it.
  EXPECT_TRUE(BitmapDataTexture::pointInsidePolygonOld({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 0, 0, 5, 5));
  EXPECT_FALSE(BitmapDataTexture::pointInsidePolygonOld({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 0, 0, 15, 5));

  // Round the whole rectangle: the rectangle grown by twice the border.
  auto around = std::make_shared<Points>(Points{{-50, -50}, {150, -50}, {150, 150}, {-50, 150}});
  texture.setPointList(around);
  // Thickness 3 doubled is 6, so the 0 to 100 rectangle comes back as -6 to 106. The point list
  // has to be set first, or this call throws.
  texture.setBorderLine(0, 0, 3);
  const Points grown = texture.getVisibleSurfaceOld(*around, 0, 0, 100, 100);
  EXPECT_EQ(grown, (Points{{-6, -6}, {106, -6}, {106, 106}, {-6, 106}}));
}

}  // namespace

/*
 * Checks the display tree: child lists, transforms, bounds, hit tests and drawn paths. Each test
 * builds a small tree of sprites and shapes, changes it through the public setters and compares
 * the result with hand-worked numbers. Geometry flows upwards: a drawn path gives a box in its
 * object's own space, and the position, scale and rotation of that object and its parents carry
 * the box or point into the space asked for. Tests that need stage coordinates attach their
 * objects to a Stage first. Stacking order is checked through the list of child names, bottom
 * first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/display/bitmap.h"
#include "runtime/display/sprite.h"
#include "runtime/display/stage.h"
#include "runtime/error.h"

using namespace rt;

namespace {

// Index 0, the bottom of the stack, comes first, so one vector comparison checks the order, the
// number and the identity of the children together.
std::vector<std::string> names(const DisplayObjectContainer& c) {
  std::vector<std::string> out;
  for (const auto& ch : c.children()) out.push_back(ch->name());
  return out;
}

std::shared_ptr<Sprite> named(const char* n) {
  auto s = Sprite::create();
  s->setName(n);
  return s;
}

// The tolerance absorbs rounding from the sines and cosines of turned objects. The label goes into
// each message because the call sites are loops and a bare number would not name the case.
void expectRect(const Rect& r, double x, double y, double w, double h, const char* what) {
  const double eps = 1e-9;
  EXPECT_NEAR(r.x, x, eps) << what;
  EXPECT_NEAR(r.y, y, eps) << what;
  EXPECT_NEAR(r.width, w, eps) << what;
  EXPECT_NEAR(r.height, h, eps) << what;
}

}  // namespace

TEST(Containers, ChildOrderOperations) {
  auto root = named("root");
  auto a = root->add(named("a"));
  auto b = root->add(named("b"));
  auto c = named("c");
  root->addChildAt(c, 0);  // at the bottom
  EXPECT_EQ(names(*root), (std::vector<std::string>{"c", "a", "b"}));
  root->addChild(c);  // already a child: moves to the top
  EXPECT_EQ(names(*root), (std::vector<std::string>{"a", "b", "c"}));
  // Taking c out of {a, b, c} and putting it back at index 1 pushes b up to index 2. This shifts
  // neighbours, unlike a swap.
  root->setChildIndex(*c, 1);
  EXPECT_EQ(names(*root), (std::vector<std::string>{"a", "c", "b"}));
  // Only the two named children trade places: a goes from 0 to 2, b from 2 to 0, and c stays at 1.
  root->swapChildren(*a, *b);
  EXPECT_EQ(names(*root), (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_EQ(root->getChildIndex(*a), 2);
  EXPECT_EQ(root->getChildByName("c"), c);
  EXPECT_EQ(root->getChildByName("nobody"), nullptr);
  EXPECT_EQ(root->numChildren(), 3);

  // Moving to another parent takes the child out of the first.
  auto other = named("other");
  other->addChild(a);
  EXPECT_EQ(a->parent(), other.get());
  EXPECT_EQ(names(*root), (std::vector<std::string>{"b", "c"}));
  root->addChild(other);
  // The search goes through the whole subtree: a is now a child of other, which is a child of
  // root. A container also counts as containing itself.
  EXPECT_TRUE(root->contains(a));
  EXPECT_TRUE(root->contains(root.get()));
  EXPECT_FALSE(other->contains(b));
  a->removeFromParent();
  EXPECT_EQ(other->numChildren(), 0);
  a->removeFromParent();  // without a parent: nothing
  root->removeChildren();
  EXPECT_EQ(root->numChildren(), 0);
  EXPECT_EQ(b->parent(), nullptr);
}

// The refused calls run one after another on the same tree, so the name list and the null parent
// at the end prove that no failed call left a partial change behind.
TEST(Containers, MisuseIsRefusedAndChangesNothing) {
  auto root = named("root");
  auto child = root->add(named("child"));
  auto stranger = named("stranger");
  // With one child the valid insertion indexes are 0 and 1, since adding at the end is allowed.
  // Reading is stricter: only index 0 exists, so getChildAt(1) throws too.
  EXPECT_THROW(root->addChildAt(stranger, 2), Error);
  EXPECT_THROW(root->getChildAt(1), Error);
  EXPECT_THROW(root->removeChild(*stranger), Error);
  EXPECT_THROW(child->addChild(root), Error);  // a cycle
  EXPECT_THROW(root->addChild(root), Error);
  EXPECT_THROW(root->addChild(nullptr), Error);
  EXPECT_EQ(names(*root), (std::vector<std::string>{"child"}));
  EXPECT_EQ(stranger->parent(), nullptr);
}

TEST(Transforms, MatrixRoundTripAndPoints) {
  auto root = Sprite::create();
  auto s = root->add(Sprite::create());
  s->setPosition(100, 50);
  s->setScaleX(2);
  s->setScaleY(3);
  s->setRotation(90);
  Matrix m = s->transformMatrix();
  // Scale is applied before rotation. At 90 degrees the x axis (2, 0) turns to (0, 2) and the y
  // axis (0, 3) turns to (-3, 0), followed by the translation (100, 50).
  EXPECT_EQ(m, Matrix(0, 2, -3, 0, 100, 50));
  auto t = Sprite::create();
  // Setting a matrix has to split it back into scale and rotation, so the separate properties read
  // the same as those that built it.
  t->setTransformMatrix(m);
  EXPECT_DOUBLE_EQ(t->scaleX(), 2);
  EXPECT_DOUBLE_EQ(t->scaleY(), 3);
  EXPECT_DOUBLE_EQ(t->rotation(), 90);
  EXPECT_EQ(t->transformMatrix(), m);
  // Rotations are kept within (-180, 180].
  t->setRotation(270);
  EXPECT_DOUBLE_EQ(t->rotation(), -90);
  t->setRotation(-180);
  EXPECT_DOUBLE_EQ(t->rotation(), 180);

  root->setPosition(10, 0);
  // The move by s's own position gives (100, 52), and root's offset of 10 then makes it (110, 52).
  // Every ancestor's transform takes part.
  Point g = s->localToGlobal({1, 0});  // (1,0) -> scaled (2,0) -> turned (0,2) -> moved
  EXPECT_NEAR(g.x, 110, 1e-12);
  EXPECT_NEAR(g.y, 52, 1e-12);
  Point back = s->globalToLocal(g);
  EXPECT_NEAR(back.x, 1, 1e-12);
  EXPECT_NEAR(back.y, 0, 1e-12);

  // The pointer in an object's own coordinates follows the stage's pointer.
  EXPECT_EQ(s->mouseX(), 0);  // off the stage
  auto stage = Stage::create(200, 200);
  stage->addChild(root);
  stage->handlePointerMove(110, 52);
  EXPECT_NEAR(s->mouseX(), 1, 1e-12);
  EXPECT_NEAR(s->mouseY(), 0, 1e-12);
  // Root is only shifted by 10, so the same stage pointer at x 110 reads as 100 there, while s
  // also undoes its own scale and turn.
  EXPECT_NEAR(root->mouseX(), 100, 1e-12);
}

TEST(Bounds, Table) {
  struct Case {
    const char* what;
    std::function<std::shared_ptr<DisplayObject>(Sprite& parent)> build;
    Rect bounds;  // in the parent, strokes included
    Rect rect;    // without strokes
  };
  // The line style has to be set before the rectangle is drawn for its edges to be stroked. A
  // width of 0 skips the call, which leaves the stroked and plain boxes equal.
  auto square = [](Sprite& s, double x, double y, double size, double line) {
    if (line > 0) s.graphics().lineStyle(line, 0);
    s.graphics().beginFill(0xFF0000);
    s.graphics().drawRect(x, y, size, size);
    s.graphics().endFill();
  };
  const std::vector<Case> cases = {
      {"plain", [&](Sprite& p) {
         auto s = p.add(Sprite::create());
         square(*s, 0, 0, 10, 0);
         s->setPosition(5, 6);
         return s;
       }, {5, 6, 10, 10}, {5, 6, 10, 10}},
      {"scaled", [&](Sprite& p) {
         auto s = p.add(Sprite::create());
         square(*s, -5, -5, 10, 0);
         s->setScaleX(2);
         s->setScaleY(0.5);
         return s;
       }, {-10, -2.5, 20, 5}, {-10, -2.5, 20, 5}},
      {"rotated 45", [&](Sprite& p) {
         auto s = p.add(Sprite::create());
         square(*s, 0, 0, 10, 0);
         // The corners land at (0, 0), (7.07, 7.07), (0, 14.14) and (-7.07, 7.07), so the box
         // starts left of the origin and is 14.14 wide and high.
         s->setRotation(45);
         return s;
       }, {-10 / std::sqrt(2), 0, 20 / std::sqrt(2), 20 / std::sqrt(2)},
       {-10 / std::sqrt(2), 0, 20 / std::sqrt(2), 20 / std::sqrt(2)}},
      {"stroked", [&](Sprite& p) {
         auto s = p.add(Sprite::create());
         // A stroke is centred on its edge: a width of 4 adds 2 on each side, so 0..10 grows to
         // -2..12, which is 14 across.
         square(*s, 0, 0, 10, 4);
         return s;
       }, {-2, -2, 14, 14}, {0, 0, 10, 10}},
      {"nested and turned", [&](Sprite& p) {
         // In outer's space the unstroked content spans x 0..20 and y -30..10. A quarter turn
         // sends (x, y) to (100 - y, x), giving x 90..130 and y 0..20. The stroke of width 2
         // widens the content to x -1..20 and y -31..10, giving x 90..131 and y -1..20.
         auto outer = p.add(Sprite::create());
         outer->setPosition(100, 0);
         outer->setRotation(90);
         auto inner = outer->add(Sprite::create());
         inner->setPosition(10, 0);
         inner->setScale(2);
         square(*inner, 0, 0, 5, 0);  // 10 x 10 in outer, at x 10..20
         auto shape = outer->add(Shape::create());
         shape->graphics().lineStyle(2, 0);
         shape->graphics().moveTo(0, 0);
         shape->graphics().lineTo(0, -30);  // a line: no area, still counts
         return outer;
       }, {90, -1, 41, 21}, {90, 0, 40, 20}},
      {"bitmap", [&](Sprite& p) {
         auto b = Bitmap::create(PixelBuffer::create(8, 4));
         p.addChild(b);
         b->setPosition(1, 2);
         return b;
       }, {1, 2, 8, 4}, {1, 2, 8, 4}},
      {"empty", [&](Sprite& p) {
         // Without any content the box has no size but still sits at the object's position rather
         // than at the parent's origin.
         auto s = p.add(Sprite::create());
         s->setPosition(7, 8);
         return s;
       }, {7, 8, 0, 0}, {7, 8, 0, 0}},
  };
  for (const Case& c : cases) {
    auto parent = Sprite::create();
    auto obj = c.build(*parent);
    expectRect(obj->getBounds(parent.get()), c.bounds.x, c.bounds.y, c.bounds.width, c.bounds.height, c.what);
    expectRect(obj->getRect(parent.get()), c.rect.x, c.rect.y, c.rect.width, c.rect.height, c.what);
    // The size properties match the parent-space box with strokes, so the stroked case expects 14
    // here and not 10.
    EXPECT_NEAR(obj->width(), c.bounds.width, 1e-9) << c.what;
    EXPECT_NEAR(obj->height(), c.bounds.height, 1e-9) << c.what;
  }
}

TEST(Bounds, InAnotherObjectsSpaceAndSizeSetters) {
  auto stage = Stage::create(100, 100);
  auto a = stage->add(Sprite::create());
  a->setPosition(10, 10);
  a->setScale(2);
  auto b = stage->add(Sprite::create());
  // The fill is not closed with endFill, and the rectangle still counts towards the bounds.
  b->graphics().beginFill(0);
  b->graphics().drawRect(0, 0, 20, 10);
  b->setPosition(30, 30);
  // b's box seen from a: (30 - 10) / 2 = 10.
  expectRect(b->getBounds(a.get()), 10, 10, 10, 5, "in a");
  // A null target space means the object's own, so b's position of (30, 30) drops out.
  expectRect(b->getBounds(nullptr), 0, 0, 20, 10, "own space");

  // The setter works by changing the scale: 40 over the drawn 20 gives 2, and a height of 5 over
  // the drawn 10 gives 0.5.
  b->setWidth(40);
  EXPECT_DOUBLE_EQ(b->scaleX(), 2);
  b->setHeight(5);
  EXPECT_DOUBLE_EQ(b->scaleY(), 0.5);
  EXPECT_DOUBLE_EQ(b->width(), 40);
  b->setRotation(90);
  b->setWidth(10);  // turned: the width comes from the vertical scale
  EXPECT_NEAR(b->width(), 10, 1e-9);
  EXPECT_DOUBLE_EQ(b->scaleY(), 1);
  // Turned by 90 degrees, the height is the drawn width of 20 times scaleX. It was 40 at a scale
  // of 2, so asking for 20 brings scaleX back to 1.
  b->setHeight(20);
  EXPECT_NEAR(b->height(), 20, 1e-9);
  EXPECT_DOUBLE_EQ(b->scaleX(), 1);
}

TEST(HitTests, ByShapeAndByBounds) {
  auto stage = Stage::create(200, 200);
  auto s = stage->add(Sprite::create());
  s->graphics().beginFill(0);
  s->graphics().drawCircle(50, 50, 40);
  s->graphics().endFill();
  EXPECT_TRUE(s->hitTestPoint(50, 50, true));
  // The point lies about 50.9 from the centre, beyond the radius of 40, yet within the box that
  // spans 10 to 90.
  EXPECT_FALSE(s->hitTestPoint(14, 14, true));  // inside the box, outside the circle
  EXPECT_TRUE(s->hitTestPoint(14, 14, false));
  EXPECT_FALSE(s->hitTestPoint(95, 95, false));

  // A fill with two sub-paths is even-odd: the hole is not hit.
  auto ring = stage->add(Shape::create());
  ring->graphics().beginFill(0);
  ring->graphics().drawRect(100, 100, 50, 50);
  ring->graphics().drawRect(110, 110, 30, 30);
  ring->graphics().endFill();
  EXPECT_TRUE(ring->hitTestPoint(105, 105, true));
  EXPECT_FALSE(ring->hitTestPoint(125, 125, true));

  auto other = stage->add(Sprite::create());
  other->graphics().beginFill(0);
  other->graphics().drawRect(80, 80, 10, 10);
  // Only the boxes are compared. The nearest corner of the small square, (80, 80), is about 42.4
  // from the circle's centre, so the drawn shapes do not touch, but their boxes overlap.
  EXPECT_TRUE(s->hitTestObject(*other));
  other->setX(100);
  EXPECT_FALSE(s->hitTestObject(*other));
}

TEST(Drawing, EndFillClosesWithAStrokedLine) {
  auto s = Shape::create();
  auto& g = s->graphics();
  g.lineStyle(2, 0x0000FF);
  g.beginFill(0xFF0000);
  g.moveTo(0, 0);
  g.lineTo(100, 0);
  g.lineTo(100, 100);
  g.endFill();
  // The closing edge from (100, 100) back to (0, 0) is stroked.
  Stage::create(1, 1)->addChild(s);
  EXPECT_TRUE(s->hitTestPoint(50, 50, true));
  // The point is outside the filled triangle and about 0.71 from the diagonal, within the stroke's
  // half width of 1. The next point is about 7.07 away and misses.
  EXPECT_TRUE(s->hitTestPoint(30, 31, true));  // on the closing diagonal's stroke
  EXPECT_FALSE(s->hitTestPoint(30, 40, true));
  // Switching the line off between segments of one fill keeps one fill.
  g.clear();
  g.beginFill(0);
  g.moveTo(0, 0);
  g.lineTo(10, 0);
  // Called without arguments, this turns the stroke off for the segments that follow, while the
  // fill's outline goes on collecting points.
  g.lineStyle();
  g.lineTo(10, 10);
  g.lineStyle(1, 0);
  g.lineTo(0, 10);
  g.endFill();
  expectRect(s->getRect(nullptr), 0, 0, 10, 10, "one fill");
}

TEST(Transforms, ReplacingTheColourTransformReplacesAlpha) {
  auto s = Sprite::create();
  s->setAlpha(0.25);
  EXPECT_DOUBLE_EQ(s->colorTransform().alphaMultiplier, 0.25);
  // A fresh ColorTransform has an alpha multiplier of 1. Alpha is stored in the colour transform,
  // so assigning one that only sets an offset also undoes the 0.25.
  ColorTransform offsets;
  offsets.redOffset = 128;
  s->setColorTransform(offsets);
  EXPECT_DOUBLE_EQ(s->alpha(), 1);
  // The filter list is a value: changing a copy leaves the object alone.
  s->setFilters({BlurFilter{2, 2, 1}});
  auto copy = s->filters();
  std::get<BlurFilter>(copy[0]).blurX = 8;
  EXPECT_EQ(std::get<BlurFilter>(s->filters()[0]).blurX, 2);
}

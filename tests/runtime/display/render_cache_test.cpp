// Coverage and filtered layers kept from earlier frames: reused only while
// nothing that decides their pixels changed, and always to the pixels of
// drawing afresh.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "runtime/display/bitmap.h"
#include "runtime/display/render.h"
#include "runtime/display/render_cache.h"
#include "runtime/display/sprite.h"
#include "runtime/display/stage.h"
#include "support/case_name.h"
#include "support/golden.h"

using namespace rt;

namespace {

// A drawn shape on its own, and a glowing sprite holding another: each frame
// asks the cache for the shape's coverage and the sprite's layer, and for
// the inner shape's coverage only when the layer is drawn afresh.
struct Scene {
  // The initialisers run in declaration order, so `stage` must stay ahead of the objects added to
  // it, and `glowing` ahead of `inner`.
  std::shared_ptr<Stage> stage = Stage::create(200, 150);
  std::shared_ptr<PixelBuffer> fillPixels = PixelBuffer::create(8, 8, false, 0xFF336699);
  std::shared_ptr<Shape> shape = stage->add(Shape::create());
  std::shared_ptr<Sprite> glowing = stage->add(Sprite::create());
  std::shared_ptr<Shape> inner = glowing->add(Shape::create());

  Scene() {
    // Shape and sprite are already on the stage here, so the backdrop goes in at index 0 to lie
    // beneath them. It adds nothing to the counts: an unchanged frame expects 2 hits, one for the
    // shape and one for the layer.
    stage->addChildAt(Bitmap::create(PixelBuffer::create(200, 150, false, 0xFF808080)), 0);
    fillPixels->fillRect(PixelRect{0, 0, 4, 4}, 0xFFFFFF00);
    auto& g = shape->graphics();
    g.lineStyle(3, 0x102030);
    g.beginBitmapFill(fillPixels);
    g.drawCircle(0, 0, 25);
    g.beginFill(0xE04020, 0.7);
    g.drawRect(10, -5, 30, 12);
    // The fractions matter: the table's whole-pixel move takes x from 60.25 to 23.25 and y from
    // 50.75 to 54.75, so .25 and .75 stay and the coverage still fits.
    shape->setPosition(60.25, 50.75);
    shape->setRotation(20);
    inner->graphics().beginFill(0x30C030);
    inner->graphics().drawRoundRect(0, 0, 40, 25, 8);
    glowing->setPosition(120.5, 70.25);
    glowing->setFilters({GlowFilter{0xFFFF00, 1, 6, 6, 2, 2}});
  }
};

struct Change {
  const char* name;
  std::function<void(Scene&)> apply;
  long hits, misses;
};

// Two requests mean the layer was reused, three that it was redrawn and asked for the inner
// coverage too. Moving the glowing sprite by a fraction gives 1 hit (the shape) and 2 misses
// (layer and inner shape); other filters give 2 hits, as both coverages still serve, and 1 miss
// for the layer.
const Change kChanges[] = {
    {"nothing", [](Scene&) {}, 2, 0},
    {"move the shape by whole pixels", [](Scene& s) { s.shape->setPosition(s.shape->x() - 37, 54.75); }, 2, 0},
    {"tint the shape", [](Scene& s) { s.shape->setColorTransform(ColorTransform(1, 0.5, 0.5, 1, 30, 0, 0, 0)); }, 2, 0},
    {"new pixels in its bitmap fill", [](Scene& s) { s.fillPixels->fill(0xFF00FF00); }, 2, 0},
    {"move the shape by a fraction", [](Scene& s) { s.shape->setX(s.shape->x() + 0.5); }, 1, 1},
    {"scale the shape", [](Scene& s) { s.shape->setScale(1.25); }, 1, 1},
    {"turn the shape", [](Scene& s) { s.shape->setRotation(21); }, 1, 1},
    {"draw more on the shape", [](Scene& s) { s.shape->graphics().lineTo(5, 5); }, 1, 1},
    {"move the glowing sprite by whole pixels", [](Scene& s) { s.glowing->setPosition(30.5, 3.25); }, 2, 0},
    {"move the glowing sprite by a fraction", [](Scene& s) { s.glowing->setX(s.glowing->x() + 0.25); }, 1, 2},
    {"turn the glowing sprite", [](Scene& s) { s.glowing->setRotation(10); }, 1, 2},
    {"other filters", [](Scene& s) { s.glowing->setFilters({BlurFilter{3, 3, 1}}); }, 2, 1},
    {"tint inside the layer", [](Scene& s) { s.inner->setAlpha(0.5); }, 2, 1},
    {"draw inside the layer", [](Scene& s) { s.inner->graphics().drawCircle(0, 0, 5); }, 1, 2},
    {"low quality", [](Scene& s) { s.stage->setQuality(StageQuality::Low); }, 2, 1},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// `Change`; without it a failure would print the parameter's raw bytes.
void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

// The cache on, whatever the environment says, and as it was afterwards.
class CacheOn {
 public:
  CacheOn() { RenderCache::instance().setEnabled(true); }
  ~CacheOn() {
    RenderCache::instance().setEnabled(wasOn_);
    RenderCache::instance().setBudget(budget_);
  }

 private:
  // Read before the constructor's body switches the cache on, since member initialisers run first;
  // the destructor puts both values back.
  bool wasOn_ = RenderCache::instance().enabled();
  size_t budget_ = RenderCache::instance().budget();
};

class RenderCacheChange : public testing::TestWithParam<Change> {
  CacheOn on_;
};

TEST_P(RenderCacheChange, ReusesOnlyWhatStayedAndDrawsTheFreshPixels) {
  Scene s;
  PixelBuffer cached(200, 150, false, 0), fresh(200, 150, false, 0);
  renderStage(*s.stage, cached);
  GetParam().apply(s);
  // Drops the counts of the frame that filled the cache, so that the next one is counted alone.
  RenderCache::instance().resetCounts();
  renderStage(*s.stage, cached);
  RenderCache::Stats st = RenderCache::instance().stats();
  EXPECT_EQ(st.hits, GetParam().hits);
  EXPECT_EQ(st.misses, GetParam().misses);
  // The reference goes into a buffer of its own, after the counts were copied to `st`.
  renderStage(*s.stage, fresh, false);
  EXPECT_EQ(testsupport::firstDifference(cached, fresh), "");
  // What was drawn afresh is kept for the next frame.
  RenderCache::instance().resetCounts();
  renderStage(*s.stage, cached);
  EXPECT_EQ(RenderCache::instance().stats().misses, 0);
  EXPECT_EQ(testsupport::firstDifference(cached, fresh), "");
}

// GoogleTest accepts only letters, digits and underscores in a case name, and each must be unique,
// so the table's phrases are converted.
INSTANTIATE_TEST_SUITE_P(EveryKind, RenderCacheChange, testing::ValuesIn(kChanges),
                         [](const auto& info) { return testsupport::caseName(info.param.name); });

TEST(RenderCache, StaysInItsBudgetAndForgetsObjectsThatGo) {
  CacheOn on;
  RenderCache& cache = RenderCache::instance();
  // The cache is one instance shared by the whole program; entries left by other tests would spoil
  // the exact counts below.
  cache.clear();
  auto stage = Stage::create(300, 200);
  std::vector<std::shared_ptr<Shape>> shapes;
  for (int i = 0; i < 30; ++i) {
    auto s = shapes.emplace_back(stage->add(Shape::create()));
    s->graphics().beginFill(0x204080);
    s->graphics().drawCircle(0, 0, 30);
    s->setPosition(10 * i, 100);
  }
  PixelBuffer frame(300, 200, false, 0);
  renderStage(*stage, frame);
  size_t all = cache.stats().bytes;
  EXPECT_EQ(cache.stats().entries, 30u);
  // The smaller budget must take effect at once, before another frame is drawn.
  cache.setBudget(all / 3);
  EXPECT_LE(cache.stats().bytes, all / 3);
  // This frame needs all 30 coverages again with room for about a third, so the limit must also
  // hold while entries are being added.
  renderStage(*stage, frame);
  EXPECT_LE(cache.stats().bytes, all / 3);
  EXPECT_GT(cache.stats().entries, 0u);
  cache.setBudget(all * 4);
  renderStage(*stage, frame);
  EXPECT_EQ(cache.stats().entries, 30u);
  // Off the stage, though still alive.
  stage->removeChildren();
  // No frame is drawn in between: removal itself must drop the entries, while `shapes` still holds
  // the objects.
  EXPECT_EQ(cache.stats().entries, 0u);
  EXPECT_EQ(cache.stats().bytes, 0u);
}

}  // namespace

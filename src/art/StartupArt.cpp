#include "art/StartupArt.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "art/ArtKit.h"
#include "build_config.h"
#include "runtime/display/bitmap.h"
#include "runtime/display/movie_clip.h"
#include "runtime/display/registry.h"
#include "runtime/display/render.h"
#include "runtime/display/sprite.h"
#include "runtime/display/text_field.h"
#include "runtime/memory.h"
#include "runtime/pixel_buffer.h"

namespace art {
namespace {

// A fill bar whose origin is its left end, so its horizontal scale is the
// share shown.
std::shared_ptr<rt::MovieClip> fillBar(double length, double thickness, uint32_t colour) {
  auto bar = rt::MovieClip::create();
  bar->setName("bar");
  bar->graphics().beginFill(colour);
  bar->graphics().drawRect(0, -thickness / 2, length, thickness);
  bar->graphics().endFill();
  return bar;
}

// The web loading clip, drawn for the 960 x 640 reference screen around its
// origin: the bar in its track. The middle stays free: the play button
// appears there while the clip is still shown. No text: the fonts come with
// the data package, after this shows, and the page draws the same picture
// (web/index.html, drawLoading) until the program takes over.
std::shared_ptr<rt::DisplayObject> makePreloaderClip() {
  constexpr double barY = 150;
  auto clip = rt::MovieClip::create();
  clip->addChild(roundBox(-256, barY - 20, 512, 40, 40, kDeepInk, 3, kPaper));
  auto bar = fillBar(488, 20, kEmber);
  bar->setPosition(-244, barY);
  clip->addChild(bar);
  return clip;
}

// The game frame's loading bar, at its shown size around its origin.
std::shared_ptr<rt::DisplayObject> makeProgressBar() {
  auto clip = rt::MovieClip::create();
  clip->addChild(roundBox(-154, -11, 308, 22, 22, kDeepInk, 2, kPaper));
  auto bar = fillBar(296, 10, kTeal);
  bar->setX(-148);
  clip->addChild(bar);
  return clip;
}

// The portal's intro, a short timeline around its origin: a ring opens, nine
// tiles drop in one after another and the name fades up. The start-up ends
// it a few frames before its last.
constexpr int kIntroFrames = 30;

std::shared_ptr<rt::DisplayObject> makeIntroClip() {
  auto clip = rt::MovieClip::create();
  clip->setTotalFrames(kIntroFrames);
  clip->placeOnFrames(roundBox(-280, -180, 560, 360, 36, kDeepInk), 1, kIntroFrames);

  auto ring = rt::Shape::create();
  ring->graphics().lineStyle(14, kTeal);
  ring->graphics().drawCircle(0, 0, 120);
  clip->placeOnFrames(ring, 1, kIntroFrames);
  for (int f = 1; f <= kIntroFrames; ++f) {
    const double t = std::min(1.0, f / 12.0);
    clip->setPose(*ring, f, rt::Matrix::scaling(0.2 + 0.8 * t, 0.2 + 0.8 * t), t);
  }

  for (int i = 0; i < 9; ++i) {
    const double x = (i % 3 - 1) * 52.0, y = (i / 3 - 1) * 52.0;
    auto tile = roundBox(-20, -20, 40, 40, 10, i % 2 == 0 ? kEmber : kSand);
    const int first = 4 + 2 * i;
    clip->placeOnFrames(tile, first, kIntroFrames);
    for (int f = first; f <= kIntroFrames; ++f) {
      const double drop = std::max(0.0, 1.0 - (f - first) / 3.0);
      clip->setPose(*tile, f, rt::Matrix::translation(x, y - 40 * drop), 1 - drop);
    }
  }

  auto name = word("Q9", 64, kPaper, 0, 150);
  const rt::Matrix at = name->transformMatrix();
  clip->placeOnFrames(name, 18, kIntroFrames);
  for (int f = 18; f <= kIntroFrames; ++f) clip->setPose(*name, f, at, std::min(1.0, (f - 17) / 6.0));
  return clip;
}

// A triangle of the logo's folded-paper mark.
void fold(rt::Graphics& g, uint32_t colour, double u, double ax, double ay, double bx, double by, double cx,
          double cy) {
  g.beginFill(colour);
  g.moveTo(ax * u, ay * u);
  g.lineTo(bx * u, by * u);
  g.lineTo(cx * u, cy * u);
  g.lineTo(ax * u, ay * u);
  g.endFill();
}

// The maker's logo: a folded-paper bird over the name, on paper. (This and
// the two below are the Android edition's only.)
[[maybe_unused]] std::shared_ptr<rt::Sprite> kelmoLogo(int w, int h) {
  const double u = std::min(w / 960.0, h / 640.0);
  auto picture = rt::Sprite::create();
  picture->graphics().beginFill(kPaper);
  picture->graphics().drawRect(0, 0, w, h);
  picture->graphics().endFill();
  auto mark = rt::Shape::create();
  auto& g = mark->graphics();
  fold(g, kEmber, u, -150, 40, 0, -130, 0, 40);
  fold(g, kTeal, u, 0, -130, 150, 40, 0, 40);
  fold(g, kInk, u, -150, 40, 150, 40, 0, 110);
  fold(g, kSand, u, 0, -130, 60, -170, 30, -95);
  mark->setPosition(w / 2.0, h / 2.0 - 70 * u);
  picture->addChild(mark);
  picture->addChild(word("KELMO", 92 * u, kInk, w / 2.0, h / 2.0 + 140 * u));
  picture->addChild(word("games that fold", 28 * u, kEmber, w / 2.0, h / 2.0 + 215 * u, false));
  return picture;
}

// The publisher's splash: a planet with its ring, the name and "presents".
[[maybe_unused]] std::shared_ptr<rt::Sprite> osvarSplash(int w, int h) {
  const double u = std::min(w / 960.0, h / 640.0);
  auto picture = rt::Sprite::create();
  picture->graphics().beginFill(kDeepInk);
  picture->graphics().drawRect(0, 0, w, h);
  picture->graphics().endFill();
  auto planet = rt::Shape::create();
  auto& g = planet->graphics();
  g.lineStyle(10 * u, kSand);
  g.drawEllipse(-190 * u, -52 * u, 380 * u, 104 * u);
  g.lineStyle();
  g.beginFill(kTeal);
  g.drawCircle(0, 0, 110 * u);
  g.endFill();
  g.beginFill(kPaper);
  g.drawCircle(150 * u, -60 * u, 18 * u);
  g.endFill();
  planet->setPosition(w / 2.0, h / 2.0 - 80 * u);
  picture->addChild(planet);
  picture->addChild(word("OSVAR", 96 * u, kPaper, w / 2.0, h / 2.0 + 120 * u));
  picture->addChild(word("presents", 30 * u, kSand, w / 2.0, h / 2.0 + 195 * u, false));
  return picture;
}

// A picture of the screen size, drawn on first use and shared by every
// bitmap made of it while one lives: shown once at start-up, it leaves
// memory with the last bitmap.
using Painter = std::shared_ptr<rt::Sprite> (*)(int, int);
[[maybe_unused]] rt::Registry::DisplayFactory pictureClass(Painter paint, int w, int h) {
  auto cache = std::make_shared<std::weak_ptr<rt::PixelBuffer>>();
  return [paint, w, h, cache]() -> std::shared_ptr<rt::DisplayObject> {
    auto pixels = cache->lock();
    if (!pixels) {
      const rt::MemoryOwner owner("start-up art");
      pixels = rt::PixelBuffer::create(w, h, false, 0xFF000000u);
      rt::renderDisplayObject(*paint(w, h), *pixels);
      *cache = pixels;
    }
    return rt::Bitmap::create(pixels, rt::PixelSnapping::Auto, true);
  };
}

}  // namespace

void registerStartupArt(rt::Registry& registry) {
  if constexpr (CONFIG::preloader) {
    // Its play button is the menus' BT_Next.
    registry.registerClass("MC_Preloader", makePreloaderClip);
  }
  registry.registerClass("MC_ProgressBar", makeProgressBar);
  if constexpr (!CONFIG::android) registry.registerClass("Q9splashscreen", makeIntroClip);
  if constexpr (CONFIG::android) {
    for (const PictureSize& size : kStartupPictureSizes) {
      const std::string suffix = std::to_string(size.width) + "x" + std::to_string(size.height);
      registry.registerClass("kelmoLogo_" + suffix, pictureClass(kelmoLogo, size.width, size.height));
      registry.registerClass("splash_" + suffix, pictureClass(osvarSplash, size.width, size.height));
    }
  }
}

}  // namespace art

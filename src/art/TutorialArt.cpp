/*
 * Builds the looping drag demonstration: a pointer that follows a dotted curve over 120 frames.
 * makeTutorial places the trail and the `inside` sprite on the whole clip, then gives both a pose
 * for each frame. Trail and pointer stay aligned because both work from the same end points and
 * the same 30-unit arc, so a change to one formula has to be made in the other.
 */
#include "art/TutorialArt.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "art/ArtKit.h"
#include "runtime/display/movie_clip.h"
#include "runtime/display/registry.h"
#include "runtime/display/sprite.h"

namespace art {
namespace {

constexpr int kFrames = 120;
// The drag: held still, then along a gentle curve, then held again.
constexpr int kGrab = 24, kDrop = 84;
constexpr double kFromX = -80, kFromY = 50, kToX = 50, kToY = -40;

void fingertip(rt::Graphics& g) {
  g.lineStyle(3, kInk, 0.8);
  g.beginFill(kPaper, 0.35);
  g.drawCircle(0, 0, 26);
  g.endFill();
  g.lineStyle(3, kInk);
  g.beginFill(kEmber);
  g.drawCircle(0, 0, 13);
  g.endFill();
}

// An arrow cursor whose tip is the origin.
void arrow(rt::Graphics& g) {
  g.lineStyle(3, kInk);
  g.beginFill(kPaper);
  g.moveTo(0, 0);
  g.lineTo(0, 40);
  g.lineTo(10, 30);
  g.lineTo(18, 47);
  g.lineTo(25, 44);
  g.lineTo(17, 27);
  g.lineTo(30, 27);
  g.lineTo(0, 0);
  g.endFill();
}

// Stopped on frame 1, so the clip rests on the fingertip until something moves it to the arrow on
// frame 2.
std::shared_ptr<rt::MovieClip> makePointer() {
  auto pointer = rt::MovieClip::create();
  pointer->setTotalFrames(2);
  auto touch = rt::Sprite::create();
  fingertip(touch->graphics());
  touch->setFilters({paperShadow()});
  pointer->placeOnFrame(touch, 1);
  auto mouse = rt::Sprite::create();
  arrow(mouse->graphics());
  mouse->setFilters({paperShadow()});
  pointer->placeOnFrame(mouse, 2);
  pointer->gotoAndStop(1);
  return pointer;
}

// The dotted path of the drag, faint under the pointer.
std::shared_ptr<rt::Sprite> makeTrail() {
  auto trail = rt::Sprite::create();
  auto& g = trail->graphics();
  for (int i = 0; i <= 8; ++i) {
    const double t = i / 8.0;
    const double x = kFromX + (kToX - kFromX) * t;
    const double y = kFromY + (kToY - kFromY) * t - 30 * std::sin(M_PI * t);
    g.beginFill(kPaper, 0.7);
    g.drawCircle(x, y, i == 8 ? 7 : 4);
    g.endFill();
  }
  return trail;
}

std::shared_ptr<rt::DisplayObject> makeTutorial() {
  auto clip = rt::MovieClip::create();
  clip->setTotalFrames(kFrames);
  auto trail = makeTrail();
  clip->placeOnFrames(trail, 1, kFrames);
  auto inside = rt::Sprite::create();
  inside->addChild(makePointer())->setName("pointer");
  clip->placeOnFrames(inside, 1, kFrames, "inside");
  for (int f = 1; f <= kFrames; ++f) {
    // Clamping holds the pointer at the start up to frame 24 and at the end from frame 84 on.
    const double t = std::clamp((f - kGrab) / double(kDrop - kGrab), 0.0, 1.0);
    // Cosine easing: slow at both ends, fastest midway. At frame 54, t and e are both 0.5, which
    // puts the pointer at (-15, -25).
    const double e = (1 - std::cos(M_PI * t)) / 2;
    const double x = kFromX + (kToX - kFromX) * e;
    const double y = kFromY + (kToY - kFromY) * e - 30 * std::sin(M_PI * e);
    // Pressed while it drags: a little smaller.
    const double s = (f >= kGrab && f <= kDrop) ? 0.9 : 1;
    // Fades in over frames 1 to 12 and out from frame 108, reaching 0 on frame 120, so the jump
    // back to the start isn't seen.
    const double alpha = std::min({1.0, f / 12.0, (kFrames - f) / 12.0});
    clip->setPose(*inside, f, rt::Matrix(s, 0, 0, s, x, y), alpha);
    clip->setPose(*trail, f, rt::Matrix(), std::min(0.8, alpha));
  }
  return clip;
}

}  // namespace

void registerTutorialArt(rt::Registry& registry) { registry.registerClass("MC_Tutorial", makeTutorial); }

}  // namespace art

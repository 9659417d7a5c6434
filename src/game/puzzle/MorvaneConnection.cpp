/*
 * Rasterises a hinge clip once and, on each update, moves the bitmap to the world position of the
 * joint's first anchor. show has to run before fades have an effect, since the opacity lives on
 * the bitmap it creates. The transition methods only raise flags; update does the stepping and
 * clears a flag when its limit is reached.
 */
#include "game/puzzle/MorvaneConnection.h"

#include "app/Main.h"
#include "build_config.h"
#include "codec/value.h"
#include "game/Assets.h"
#include "game/puzzle/PuzzleDefaults.h"
#include "graphics/BitmapAnimation.h"
#include "graphics/BitmapAnimationAsset.h"
#include "physics/body.h"
#include "physics/joint.h"
#include "runtime/display/registry.h"
#include "runtime/display/sprite.h"

MorvaneConnection::MorvaneConnection(std::shared_ptr<rt::Sprite> container_, std::string_view clipClass,
                                     std::shared_ptr<phys::Joint> PJ_, double scale_)
    : container(std::move(container_)), PJ(std::move(PJ_)), alphaSpeed(puzzle::kHingeAlphaSpeed), scale(scale_) {
  auto clip = rt::Registry::global().create(clipClass);
  if constexpr (CONFIG::android) {
    if (clip && Main::add180ToBevelAngles) Assets::invertBevelFilters(*clip);
  }
  BAA = std::make_shared<BitmapAnimationAsset>();
  BAA->createFromReel(clip, scale, scale, 1, -1, codec::Value::object({{"extendBounds", double(puzzle::kHingeMargin)}}));
  BA = std::make_shared<BitmapAnimation>();
  BA->assignStorage(BAA->getBitmapAnimationStorage());
  // Undoes the enlargement of the raster: at scale 2 the bitmap has twice the pixels each way and
  // is drawn at 0.5.
  BA->setScaleX(1 / scale);
  BA->setScaleY(1 / scale);
}

MorvaneConnection::~MorvaneConnection() { destroy(); }

void MorvaneConnection::show() {
  if (!BA) return;
  BA->createBitmap(container, 0, 0, false, true);
  BA->showFrame(1);
  BA->update();
}

void MorvaneConnection::transitionOut() { animationON1 = true; }
void MorvaneConnection::transitionIn() { animationON2 = true; }

double MorvaneConnection::getAlpha() const { return BA && BA->getBitmap() ? BA->getBitmap()->alpha() : 0; }

void MorvaneConnection::update() {
  if (!BA || !PJ) return;
  const auto& bitmap = BA->getBitmap();
  // An active joint brings its faded picture back without being asked; an inactive one stays
  // faded.
  if (PJ->isActive() && !animationON2 && bitmap && bitmap->alpha() < 1) transitionIn();

  if (const auto& first = PJ->bodyA()) {
    const phys::Vec2 at = first->localToWorld(PJ->anchorA());
    BA->setPositionX(at.x);
    BA->setPositionY(at.y);
  }
  BA->update();
  if (!bitmap) return;

  // Fading out goes first when both flags are up, and fading in waits for it. With a step of 0.25,
  // a full fade takes four updates.
  if (animationON1) {
    bitmap->setAlpha(bitmap->alpha() - alphaSpeed);
    if (bitmap->alpha() <= 0) animationON1 = false;
  } else if (animationON2) {
    bitmap->setAlpha(bitmap->alpha() + alphaSpeed);
    if (bitmap->alpha() >= 1) animationON2 = false;
  }
}

void MorvaneConnection::destroy() {
  if (BA) BA->destroy();
  if (BAA) BAA->destroy();
  BA.reset();
  BAA.reset();
  container.reset();
  PJ.reset();
}

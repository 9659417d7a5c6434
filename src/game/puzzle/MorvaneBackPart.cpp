/*
 * Draws an outline as two pictures, a plain back and a textured front, and reveals the front with
 * a sliding mask. The add methods rasterise the drawings, setProperties() stores the place and
 * scale that showing and animating read, and animateToFront() starts a run that further update()
 * calls carry on. The run first wipes the front in while it swells, then changes its brightness to
 * the end value while the swelling goes back.
 */
#include "game/puzzle/MorvaneBackPart.h"

#include <cmath>
#include <numbers>

#include "app/AF.h"
#include "codec/value.h"
#include "game/puzzle/PuzzleDefaults.h"
#include "game/puzzle/PuzzleDrawing.h"
#include "graphics/BitmapAnimation.h"
#include "graphics/BitmapAnimationAsset.h"
#include "runtime/display/sprite.h"

namespace {
const double kCos45 = std::cos(std::numbers::pi / 4);
const double kSin45 = std::sin(std::numbers::pi / 4);
}  // namespace

MorvaneBackPart::MorvaneBackPart(std::shared_ptr<rt::Sprite> containerOver_, std::shared_ptr<rt::Sprite> containerUnder_)
    : containerUnder(std::move(containerUnder_)),
      containerOver(std::move(containerOver_)),
      maskDistanceSpeedOriginal(puzzle::kMaskDistanceSpeed),
      brightnessCoeff(puzzle::kBrightnessCoeff),
      brightnessMin(puzzle::kBrightnessMin),
      brightnessSpeed(puzzle::kBrightnessSpeed),
      brightnessEnd(puzzle::kBrightnessEnd),
      scaleMax(puzzle::kScaleMax) {}

MorvaneBackPart::~MorvaneBackPart() { destroy(); }

void MorvaneBackPart::outline(rt::Shape& drawing, const std::vector<rt::Point>& points, double pX, double pY,
                              double scale, const rt::FilterList& filters) {
  puzzle::drawOutline(drawing.graphics(), points, scale, {pX, pY});
  drawing.setPosition(-pX, -pY);
  drawing.setFilters(filters);
}

void MorvaneBackPart::rasterise(std::shared_ptr<BitmapAnimationAsset>& asset, std::shared_ptr<BitmapAnimation>& player,
                                const std::shared_ptr<rt::Shape>& drawing, double pX, double pY, double scale,
                                int extendBounds) {
  if (asset) asset->destroy();
  asset = std::make_shared<BitmapAnimationAsset>();
  asset->createFromReel(drawing, 1, 1, 1, -1, codec::Value::object({{"extendBounds", double(extendBounds)}}));
  if (player) player->destroy();
  player = std::make_shared<BitmapAnimation>();
  player->assignStorage(asset->getBitmapAnimationStorage());
  player->setPositionX(pX);
  player->setPositionY(pY);
  // Undoes the scale the outline was drawn at: a drawing made at scale 2 is shown at 0.5. The
  // scale must not be zero.
  player->setScaleX(1 / scale);
  player->setScaleY(1 / scale);
}

void MorvaneBackPart::addFront(const std::vector<rt::Point>& points, const rt::PixelBufferPtr& texture,
                               const rt::FilterList& filters, double pX, double pY, double oX, double oY,
                               double scale_, int extendBounds) {
  const double ax = pX + oX, ay = pY + oY;
  auto drawing = rt::Shape::create();
  drawing->graphics().beginBitmapFill(texture, rt::Matrix::rotation(std::numbers::pi / 4), true, false);
  outline(*drawing, points, ax, ay, scale_, filters);

  // The wipe square covers the picture's diagonal with some room.
  const rt::Rect box = drawing->getRect(drawing.get());
  const double w = box.width, h = box.height;
  // A box of 55 by 75 gives sides of 60 and 80, so D is 100 and maskDistance 50. The added 5 also
  // keeps maskDistance above zero for an empty box; update() divides by it.
  const double D = std::sqrt((w + 5) * (w + 5) + (h + 5) * (h + 5));
  mask = rt::Sprite::create();
  auto square = rt::Shape::create();
  square->graphics().beginFill(0x000000, 1);
  square->graphics().drawRect(-D / 2, -D / 2, D, D);
  square->graphics().endFill();
  mask->addChild(square);
  mask->setRotation(45);
  maskDistance = D / 2;

  rasterise(BAAFront, BAFront, drawing, ax, ay, scale_, extendBounds);
}

void MorvaneBackPart::addBack(const std::vector<rt::Point>& points, uint32_t colour, const rt::FilterList& filters,
                              double pX, double pY, double oX, double oY, double scale_, int extendBounds) {
  const double ax = pX + oX, ay = pY + oY;
  auto drawing = rt::Shape::create();
  drawing->graphics().beginFill(colour, 1);
  outline(*drawing, points, ax, ay, scale_, filters);
  rasterise(BAABack, BABack, drawing, ax, ay, scale_, extendBounds);
}

// Only stores the values: a picture already shown takes its new position at the next show, while a
// running animation reads them at each step for the mask and the scale.
void MorvaneBackPart::setProperties(double x_, double y_, double scale_) {
  x = x_;
  y = y_;
  scale = scale_;
}

void MorvaneBackPart::show(const std::shared_ptr<BitmapAnimation>& player, const std::shared_ptr<rt::Sprite>& layer) {
  if (!player) return;
  // The bitmap is made on the first show and reused later, but each show resets position and
  // scale, which drops any swelling.
  if (!player->getBitmap()) player->createBitmap(layer, 0, 0, false, true);
  player->show();
  player->setPositionX(x);
  player->setPositionY(y);
  player->setScaleX(1 / scale);
  player->setScaleY(1 / scale);
  player->showFrame(1);
  player->update();
}

void MorvaneBackPart::showBack() { show(BABack, containerUnder); }
void MorvaneBackPart::showFront() { show(BAFront, containerOver); }

// Here m is the distance from the anchor along the 45 degree diagonal. The square is turned by the
// same angle, so it slides at right angles to its leading edge.
void MorvaneBackPart::placeMask(double m) {
  if (mask) mask->setPosition(x + kCos45 * m, y + kSin45 * m);
}

// The finished picture and its square grow together about the anchor.
void MorvaneBackPart::swell(double k) {
  if (BAFront) {
    BAFront->setScaleX(k / scale);
    BAFront->setScaleY(k / scale);
    BAFront->update();
  }
  if (mask) mask->setScale(k / scale);
}

void MorvaneBackPart::animateToFront() {
  if (!BAFront || !mask) return;
  animationON1 = true;
  if (containerOver->contains(mask)) containerOver->removeChild(mask);
  // Has to come before the mask is set, since the first show creates the bitmap that takes it.
  showFront();
  if (const auto& bitmap = BAFront->getBitmap()) bitmap->setMask(mask);
  containerOver->addChild(mask);
  // Starts an eighth further out than half the square's side: a maskDistance of 50 gives 56.25.
  maskDistanceCurrent = maskDistance + maskDistance / 8;
  maskDistanceSpeed = maskDistanceSpeedOriginal;
  placeMask(maskDistanceCurrent);
  if (const auto& bitmap = BAFront->getBitmap())
    AF::setBrightness(*bitmap, maskDistanceCurrent / maskDistance * brightnessCoeff + brightnessMin);
  update();
}

void MorvaneBackPart::update() {
  if (!BAFront) return;
  const auto& bitmap = BAFront->getBitmap();
  if (animationON1) {
    maskDistanceCurrent -= maskDistanceSpeed;
    if (maskDistanceCurrent <= 0) {
      maskDistanceCurrent = 0;
      // The second phase takes its first step in this same call. It starts from brightnessMin,
      // which is also what the wipe's formula gives at distance zero, so the brightness does not
      // jump between the phases.
      animationON1 = false;
      animationON2 = true;
      brightnessCurrent = brightnessMin;
    }
    placeMask(maskDistanceCurrent);
    if (bitmap) AF::setBrightness(*bitmap, maskDistanceCurrent / maskDistance * brightnessCoeff + brightnessMin);
    // The factor reaches 1 + scaleMax at distance zero; halfway, at 25 of 50, a scaleMax of 0.2
    // would give 1.1.
    swell(1 + (1 - maskDistanceCurrent / maskDistance) * scaleMax);
  }
  if (animationON2) {
    brightnessCurrent += brightnessSpeed;
    // Clamping to brightnessEnd makes the last factor below exactly 1, so the picture ends at its
    // plain size. brightnessMin and brightnessEnd must differ, as their difference is the divisor.
    if (brightnessCurrent <= brightnessEnd) {
      brightnessCurrent = brightnessEnd;
      animationON2 = false;
      animationsFinished = true;
    }
    swell(1 + (brightnessCurrent - brightnessEnd) / (brightnessMin - brightnessEnd) * scaleMax);
    if (bitmap) AF::setBrightness(*bitmap, brightnessCurrent);
  }
}

// The mask is taken out while its container is still held. A second call, such as the destructor's
// after an explicit one, finds null pointers and changes nothing.
void MorvaneBackPart::destroy() {
  if (mask && containerOver && containerOver->contains(mask)) containerOver->removeChild(mask);
  mask.reset();
  for (auto* player : {&BAFront, &BABack}) {
    if (*player) (*player)->destroy();
    player->reset();
  }
  for (auto* asset : {&BAAFront, &BAABack}) {
    if (*asset) (*asset)->destroy();
    asset->reset();
  }
  containerOver.reset();
  containerUnder.reset();
}

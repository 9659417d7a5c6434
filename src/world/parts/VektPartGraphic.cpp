/*
 * Places and plays one bitmap animation in a holder sprite, making the bitmap when it comes into
 * view and dropping it when it leaves. assignBody1 records where the graphic sits relative to its
 * body, and positionAttached rebuilds that place from the body each drawn frame; a static graphic
 * uses placeStaticHolder instead. currentFrame carries the animation across culling, hiding and
 * stopping. update picks one of three paths: play once after removal, attached, or static. The
 * player from createBitmap must exist before setSpace or update has any effect.
 */
#include "world/parts/VektPartGraphic.h"

#include <cmath>
#include <numbers>

#include "app/AF.h"
#include "physics/body.h"
#include "runtime/numbers.h"
#include "world/VektPartBody.h"
#include "world/VektPartGroupLink.h"
#include "world/parts/PartText.h"

namespace {

// Brings an angle into the range -pi to pi: 3 * pi / 2 becomes -pi / 2.
double wrap(double a) { return std::atan2(std::sin(a), std::cos(a)); }

constexpr double kDegrees = 180 / std::numbers::pi;

}  // namespace

VektPartGraphic::VektPartGraphic(int32_t x, int32_t y) : VektPart(x, y), holder(rt::Sprite::create()) {}

VektPartGraphic::~VektPartGraphic() = default;

void VektPartGraphic::loadSaveData(const codec::Value& data) {
  VektPart::loadSaveData(data);
  connectedID1 = vektparts::idAt(vektparts::connectedIDs(data), 0);
  playOnceOnRemove = data.textOr("behaviour", "") == "playOnceOnRemove";
  // The current value is the default here, so a load without the key keeps what setStopAnimation
  // chose.
  stopAnimation = data.boolOr("stopAnimation", stopAnimation);
  gX = data.numberOr("gX", 0);
  gY = data.numberOr("gY", 0);
  grot = data.numberOr("grot", 0);
  showOnInit = data.boolOr("showOnInit", true);
}

void VektPartGraphic::createNew(const codec::Value& data, const VektPointList& /*points*/) {
  loadSaveData(data);
  // The drawn angle of an attached graphic starts from this copy of grot. One attached without a
  // body id keeps 0.
  if (!connectedID1.empty()) offsetRotation1 = grot;
}

// Stores the graphic's place as a distance and a bearing in the body's own frame, the bearing
// negated. With the body at (100, 100) unturned and the graphic at (100, 130), the distance is 30
// and offsetRotation2 is -pi / 2. The graphic's position must be final before this call, since
// later moves do not change the offsets.
void VektPartGraphic::assignBody1(const std::shared_ptr<VektPartBody>& body) {
  vektBody = body;
  body1 = body ? body->getBody() : nullptr;
  if (!body1) return;
  const phys::Vec2 p = body1->position();
  const double theta0 = body1->rotation();
  const double dx = getX() - p.x;
  const double dy = getY() - p.y;
  offsetDistance = std::sqrt(dx * dx + dy * dy);
  offsetRotation2 = -wrap(std::atan2(dy, dx) - theta0);
  initBodyRotation = theta0;
}

void VektPartGraphic::createBitmap(const std::shared_ptr<rt::Sprite>& layer,
                                   const std::shared_ptr<BitmapAnimationAsset>& asset) {
  // Kept even when there is no asset yet, so that replaceBitmap can later use the same layer.
  container = layer;
  if (!asset) return;
  const auto storage = asset->getBitmapAnimationStorage();
  if (!storage) return;
  if (BA) BA->destroy();
  BA = std::make_shared<BitmapAnimation>();
  BA->assignStorage(storage);
  BA->setScaleX(asset->getResizeScale());
  BA->setScaleY(asset->getResizeScale());
  const double w = storage->getMaxWidth();
  const double h = storage->getMaxHeight();
  // The diagonal of the largest frame size serves as the culling margin, enough for any turn: 30
  // by 40 gives 50.
  drawDistance = std::sqrt(w * w + h * h);
  // A replaced asset keeps the holder's place in the drawing order.
  if (layer && holder->parent() != layer.get()) layer->addChild(holder);
  currentFrame = 1;
}

void VektPartGraphic::replaceBitmap(const std::shared_ptr<BitmapAnimationAsset>& asset, bool destroyAsset) {
  if (destroyAsset) DestroyBitmapAsset = asset;
  createBitmap(container, asset);
}

// Runs after the position and body are set: it saves the pose that resetInitPosition returns to,
// and a graphic whose named body is missing or dead destroys itself.
void VektPartGraphic::finishAssign() {
  initGraphicX = getX();
  initGraphicY = getY();
  initGraphicR = grot;
  if (!connectedID1.empty() && (!vektBody || !vektBody->isAlive())) destroy();
}

// Subtracts the graphic offset so that getX and getY give back the asked point, apart from the
// rounding to whole numbers: x 10.7 with gX 0.5 stores 10 and reads 10.5. The holder does not move
// until placeStaticHolder runs.
void VektPartGraphic::setPosition(double x, double y) {
  initX = rt::toInt32(x - gX);
  initY = rt::toInt32(y - gY);
}

void VektPartGraphic::resetInitPosition() {
  initX = rt::toInt32(initGraphicX - gX);
  initY = rt::toInt32(initGraphicY - gY);
  holder->setPosition(initGraphicX, initGraphicY);
  holder->setRotation(initGraphicR);
}

// --- bitmap, show and play -----------------------------------------------------

void VektPartGraphic::makeBitmap() {
  BA->createBitmap(holder, 0, 0, false, true);
  holder->setVisible(true);
}

void VektPartGraphic::removeBitmapForCulling() {
  // The frame must be read before the bitmap goes; play continues from it when the graphic is back
  // in view.
  currentFrame = BA->getCurrentFrame();
  BA->removeBitmap();
  holder->setVisible(false);
}

bool VektPartGraphic::isVisible() const { return hasBitmap() && BA->getBitmap()->visible(); }

void VektPartGraphic::hide() {
  if (!hasBitmap()) return;
  currentFrame = BA->getCurrentFrame();
  BA->stop();
  if (BA->getBitmap()->visible()) BA->hide();
}

void VektPartGraphic::show() {
  if (hasBitmap() && !BA->getBitmap()->visible()) BA->show();
}

// Goes to the kept frame first, then starts the animation unless it already runs or stopAnimation
// holds it on that frame.
void VektPartGraphic::play() {
  if (!BA) return;
  if (currentFrame >= 1) BA->showFrame(currentFrame);
  if (!BA->isAnimationRunning() && !stopAnimation) BA->playRange();
}

void VektPartGraphic::stop() {
  if (!hasBitmap() || !BA->isAnimationRunning()) return;
  currentFrame = BA->getCurrentFrame();
  BA->stop();
}

void VektPartGraphic::showFrame(int32_t frame) {
  // Remembered without a bitmap too, so play starts from it once one is made.
  currentFrame = frame;
  if (hasBitmap()) BA->showFrame(frame);
}

// --- placing -------------------------------------------------------------------

void VektPartGraphic::placeStaticHolder() {
  holder->setPosition(getX(), getY());
  holder->setRotation(grot + staticRotation);
}

// Subtracting the negated bearing adds it to the body's turn. In the example at assignBody1, a
// body turned by pi / 2 gives an angle of pi and puts the holder at (70, 100). Body angles are
// radians and the holder's rotation is in degrees.
void VektPartGraphic::positionAttached() {
  const phys::Vec2 p = body1->position();
  const double theta = body1->rotation();
  const double alpha = wrap(theta - offsetRotation2);
  holder->setPosition(p.x + std::cos(alpha) * offsetDistance + effectX,
                      p.y + std::sin(alpha) * offsetDistance + effectY);
  holder->setRotation(offsetRotation1 - AF::angleDifferenceRad(initBodyRotation, theta) * kDegrees + effectR);
  // The offset just drawn is remembered and the pending one cleared, so a shake lasts one drawn
  // frame unless it is generated again.
  effectLX = effectX;
  effectLY = effectY;
  effectLR = effectR;
  effectX = effectY = effectR = 0;
}

// Each call reverses the offset drawn last, so calling it every frame with 5 draws -5, 5, -5. The
// amount counts only when starting from rest; after a frame without a call the remembered offset
// is 0 again. The Y and R versions work alike.
void VektPartGraphic::generateShakeX(double amount) {
  if (effectLX == 0) effectLX = amount;
  effectX = -effectLX;
}

void VektPartGraphic::generateShakeY(double amount) {
  if (effectLY == 0) effectLY = amount;
  effectY = -effectLY;
}

void VektPartGraphic::generateShakeR(double amount) {
  if (effectLR == 0) effectLR = amount;
  effectR = -effectLR;
}

bool VektPartGraphic::bodyInSpace() const { return body1 && body1->space() != nullptr; }

int32_t VektPartGraphic::drawLayer() const {
  // The graphics of an instance are drawn on its outermost instance's layer.
  const auto top = getTopWoldObjectOwner();
  return top ? top->getLayer() : getLayer();
}

bool VektPartGraphic::inView(const Corners& corners, double x, double y) const {
  const auto entry = corners.find(drawLayer());
  // A layer the world does not list is never culled.
  if (entry == corners.end()) return true;
  const rt::Point& p1 = *entry->second.p1;
  const rt::Point& p2 = *entry->second.p2;
  // The margin keeps a picture whose centre is outside but whose edge may show: with a left corner
  // at 0 and a margin of 50, x = -40 is in view and -60 is not.
  const double m = drawDistance + drawDistanceAdd;
  return p1.x - m <= x && x <= p2.x + m && p1.y - m <= y && y <= p2.y + m;
}

// --- space and frames ----------------------------------------------------------

void VektPartGraphic::setSpace(phys::Space* space, bool /*force*/) {
  if (!BA) return;
  // An attached graphic follows its body's space and ignores the argument, so the body should
  // enter or leave the space first.
  phys::Space* effective = body1 ? body1->space() : space;
  if (effective) {
    if (!hasBitmap()) makeBitmap();
    // Used for attached graphics as well; the next update in view moves them to their body.
    placeStaticHolder();
    if (showOnInit) {
      show();
      play();
    } else {
      hide();
    }
    BA->update();
  } else if (hasBitmap()) {
    if (hideOnSpaceNull)
      hide();
    else
      BA->removeBitmap();
  }
}

bool VektPartGraphic::update(const Corners& corners, bool drawOutside) {
  if (!alive || !BA) return alive;
  // Needs a bitmap, so a graphic that is culled does not end here.
  if (destroyOnLastFrame && hasBitmap() && BA->getCurrentFrame() == BA->getTotalFrames()) {
    destroy();
    return false;
  }
  if (body1 && playOnceOnRemove) {
    updatePlayOnce(corners, drawOutside);
    return alive;
  }
  if (body1) {
    const phys::Vec2 p = body1->position();
    if (bodyInSpace() && (drawOutside || inView(corners, p.x, p.y))) {
      if (!hasBitmap()) {
        makeBitmap();
        play();
      }
      positionAttached();
      // The animation advances only in view, so a culled graphic resumes where it stopped.
      BA->update();
    } else if (vektBody && !vektBody->isAlive()) {
      destroy();
    } else if (hasBitmap()) {
      removeBitmapForCulling();
    }
    return alive;
  }
  // Tests the holder's actual position, which can differ from getX and getY after setPosition.
  if (drawOutside || inView(corners, holder->x(), holder->y())) {
    if (!hasBitmap()) {
      makeBitmap();
      placeStaticHolder();
      play();
    }
    BA->update();
  } else if (hasBitmap()) {
    removeBitmapForCulling();
  }
  return alive;
}

// While the body is in a space, the graphic follows it hidden. Once the body has left, visibility
// tells the phases apart: not yet visible means start from frame 1, visible means keep playing
// until the last frame and then destroy. If the body leaves out of view, the graphic ends without
// playing.
void VektPartGraphic::updatePlayOnce(const Corners& corners, bool drawOutside) {
  const phys::Vec2 p = body1->position();
  const bool seen = drawOutside || inView(corners, p.x, p.y);
  if (bodyInSpace()) {
    if (seen) {
      if (!hasBitmap()) makeBitmap();
      positionAttached();
    }
    if (isVisible()) hide();
    return;
  }
  if (!isVisible()) {
    if (!seen) {
      destroy();
      return;
    }
    if (!hasBitmap()) makeBitmap();
    positionAttached();
    show();
    BA->showFrame(1);
    BA->playRange();
    return;
  }
  if (BA->getCurrentFrame() == BA->getTotalFrames())
    destroy();
  else
    BA->update();
}

void VektPartGraphic::destroy() {
  if (!alive) return;
  // The player goes before the asset whose storage it plays. The holder is taken off its layer but
  // the pointer stays valid.
  if (BA) BA->destroy();
  BA.reset();
  if (DestroyBitmapAsset) DestroyBitmapAsset->destroy();
  DestroyBitmapAsset.reset();
  holder->removeFromParent();
  container.reset();
  body1.reset();
  vektBody.reset();
  connectedID1.clear();
  VektPart::destroy();
}

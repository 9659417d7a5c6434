#include "world/parts/VektPartGraphic.h"

#include "graphics/BitmapAnimation.h"
#include "graphics/BitmapAnimationAsset.h"
#include "runtime/display/sprite.h"
#include "world/VektPartBody.h"

VektPartGraphic::VektPartGraphic(int32_t x, int32_t y) : VektPart(x, y) {}
VektPartGraphic::~VektPartGraphic() = default;
void VektPartGraphic::createNew(const codec::Value& saveData_, const VektPointList& /*points*/) {
  loadSaveData(saveData_);
}
void VektPartGraphic::loadSaveData(const codec::Value& saveData_) { VektPart::loadSaveData(saveData_); }
std::string VektPartGraphic::getConnectedID1() const { return ""; }
void VektPartGraphic::assignBody1(const std::shared_ptr<VektPartBody>& /*body*/) {}
void VektPartGraphic::assignStatic() {}
void VektPartGraphic::createBitmap(const std::shared_ptr<rt::Sprite>& /*layer*/,
                                   const std::shared_ptr<BitmapAnimationAsset>& /*asset*/) {}
void VektPartGraphic::finishAssign() {}
void VektPartGraphic::setSpace(phys::Space* /*space*/, bool /*force*/) {}
bool VektPartGraphic::update(const Corners& /*corners*/, bool /*drawOutside*/) { return alive; }
void VektPartGraphic::destroy() { VektPart::destroy(); }
void VektPartGraphic::setSpaceMode(bool /*hideOnNull*/) {}
void VektPartGraphic::setDestroyOnLastFrame(bool /*on*/) {}
void VektPartGraphic::setStopAnimation(bool /*on*/) {}
void VektPartGraphic::replaceBitmap(const std::shared_ptr<BitmapAnimationAsset>& /*asset*/, bool /*destroyAsset*/) {}
void VektPartGraphic::setDestroyBitmapAssetOnDestroy(const std::shared_ptr<BitmapAnimationAsset>& /*asset*/) {}
double VektPartGraphic::getX() const { return initX; }
double VektPartGraphic::getY() const { return initY; }
double VektPartGraphic::getRotation() const { return 0; }
void VektPartGraphic::setPosition(double /*x*/, double /*y*/) {}
void VektPartGraphic::setRotation(double /*r*/) {}
void VektPartGraphic::resetInitPosition() {}
bool VektPartGraphic::isVisible() const { return false; }
void VektPartGraphic::hide() {}
void VektPartGraphic::show() {}
void VektPartGraphic::play() {}
void VektPartGraphic::stop() {}
void VektPartGraphic::showFrame(int32_t /*frame*/) {}
void VektPartGraphic::setAdditionalDrawDistance(double /*amount*/) {}
std::shared_ptr<BitmapAnimation> VektPartGraphic::getBitmapAnimationObject() const { return nullptr; }
std::shared_ptr<rt::Sprite> VektPartGraphic::getHolderSprite() const { return nullptr; }
void VektPartGraphic::generateShakeX(double /*amount*/) {}
void VektPartGraphic::generateShakeY(double /*amount*/) {}
void VektPartGraphic::generateShakeR(double /*amount*/) {}

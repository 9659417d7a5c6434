#include "world/VektPartBody.h"

#include "physics/body.h"
#include "physics/space.h"

VektPartBody::VektPartBody(int32_t x, int32_t y)
    : VektPart(x, y), body(phys::Body::create(phys::BodyType::Dynamic, {static_cast<double>(x), static_cast<double>(y)})) {
  registerProperty("collisionGroup", "filter");
  registerProperty("collisionMask", "filter");
}

VektPartBody::~VektPartBody() = default;

void VektPartBody::loadSaveData(const codec::Value& saveData_) { VektPart::loadSaveData(saveData_); }
void VektPartBody::setBodyType(const std::string& /*bodyType*/) {}
void VektPartBody::addPart(const VektGeometry& /*geometry*/, const std::string& /*uniqueID*/,
                           const std::string& /*modifyID*/, int32_t /*layerNum*/, const codec::Value& /*saveData*/,
                           double /*offsetX*/, double /*offsetY*/, const VektPointList& /*texturePoints*/,
                           const VektPointList& /*partPoints*/) {}
void VektPartBody::setPartUsed(int32_t /*index*/) {}
void VektPartBody::setPartsUnused() {}
int32_t VektPartBody::findPart(const std::string& /*uniqueID*/) const { return -1; }
bool VektPartBody::isPartChanged(int32_t /*index*/, const std::string& /*modifyID*/) const { return false; }
void VektPartBody::removePart(int32_t /*index*/) {}
void VektPartBody::removeUnusedParts() {}
void VektPartBody::align() {}
void VektPartBody::tryToAssignMaterial(const std::shared_ptr<phys::Material>& /*material*/,
                                       const std::string& /*materialName*/) {}
bool VektPartBody::doesNeedUpdate() const { return false; }
bool VektPartBody::findAndSetTextures(const LayerLinks& /*layerLinks*/,
                                      const std::shared_ptr<GraphicAssetList>& /*textureAssets*/) {
  return false;
}
void VektPartBody::setInitPosition() {}
void VektPartBody::resetInitPosition() {}
void VektPartBody::setSpace(phys::Space* /*space*/, bool /*force*/) {}
bool VektPartBody::update() { return alive; }
void VektPartBody::updateTextures(double /*x*/, double /*y*/, int32_t /*width*/, int32_t /*height*/) {}
void VektPartBody::destroy() {
  body.reset();
  VektPart::destroy();
}
rt::Point VektPartBody::getBodyInitPosition() const { return {}; }
rt::Point VektPartBody::getInitPosition() const { return {static_cast<double>(initX), static_cast<double>(initY)}; }
void VektPartBody::overrideMaterial(const std::shared_ptr<phys::Material>& /*material*/) {}
void VektPartBody::overrideInteractionFilters(int32_t /*collisionGroup*/, int32_t /*collisionMask*/) {}

#include "world/parts/VektPartCamera.h"

#include "world/VektPartBody.h"
#include "world/parts/VektPartCondition.h"

VektPartCamera::VektPartCamera(int32_t x, int32_t y) : VektPart(x, y) {}
VektPartCamera::~VektPartCamera() = default;
void VektPartCamera::createNew(const codec::Value& saveData_, const VektPointList& /*points*/) {
  loadSaveData(saveData_);
}
void VektPartCamera::loadSaveData(const codec::Value& saveData_) { VektPart::loadSaveData(saveData_); }
std::string VektPartCamera::getConnectedID1() const { return ""; }
std::string VektPartCamera::getConnectedID2() const { return ""; }
void VektPartCamera::assignBody1(const std::shared_ptr<VektPartBody>& /*body*/) {}
void VektPartCamera::assignCondition1(const std::shared_ptr<VektPartCondition>& /*condition*/) {}
void VektPartCamera::finishAssign() {}
std::optional<rt::Matrix> VektPartCamera::update(const std::optional<rt::Point>& /*lastPosition*/,
                                                 const std::optional<rt::Point>& /*lastZoom*/,
                                                 const std::optional<rt::Point>& /*lastSpeed*/, double /*lastScale*/,
                                                 double /*offsetX*/, double /*offsetY*/) {
  return std::nullopt;
}
rt::Point VektPartCamera::getCameraPosition() const { return {}; }
rt::Point VektPartCamera::getCameraZoom() const { return {}; }
rt::Point VektPartCamera::getCameraSpeed() const { return {}; }
double VektPartCamera::getScale() const { return 1; }
void VektPartCamera::destroy() { VektPart::destroy(); }

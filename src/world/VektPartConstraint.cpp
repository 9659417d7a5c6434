#include "world/VektPartConstraint.h"

#include "world/VektPartBody.h"

VektPartConstraint::VektPartConstraint(int32_t x, int32_t y) : VektPart(x, y) {}
VektPartConstraint::~VektPartConstraint() = default;
void VektPartConstraint::createNew(const codec::Value& saveData_, const VektPointList& /*points*/) {
  loadSaveData(saveData_);
}
void VektPartConstraint::loadSaveData(const codec::Value& saveData_) { VektPart::loadSaveData(saveData_); }
std::string VektPartConstraint::getConnectedID1() const { return ""; }
std::string VektPartConstraint::getConnectedID2() const { return ""; }
void VektPartConstraint::assignBody1(const std::shared_ptr<VektPartBody>& /*body*/) {}
void VektPartConstraint::assignBody2(const std::shared_ptr<VektPartBody>& /*body*/) {}
void VektPartConstraint::setSpace(phys::Space* /*space*/, bool /*force*/) {}
void VektPartConstraint::destroy() { VektPart::destroy(); }

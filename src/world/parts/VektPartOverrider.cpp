#include "world/parts/VektPartOverrider.h"

#include <limits>

#include "world/VektMaterialList.h"

VektPartOverrider::VektPartOverrider(int32_t x, int32_t y) : VektPart(x, y) {}
VektPartOverrider::~VektPartOverrider() = default;
void VektPartOverrider::createNew(const codec::Value& saveData_, const VektPointList& /*points*/) {
  loadSaveData(saveData_);
}
void VektPartOverrider::loadSaveData(const codec::Value& saveData_) { VektPart::loadSaveData(saveData_); }
int32_t VektPartOverrider::getConnectedIDCount() const { return 0; }
std::string VektPartOverrider::getConnectedID(int32_t /*index*/) const { return ""; }
void VektPartOverrider::assignPart(int32_t /*index*/, const VektPartPtr& /*part*/, VektMaterialList& /*materials*/,
                                   const VektExternalInfo* /*externalInfo*/) {}
void VektPartOverrider::finishAssign() { destroy(); }
double VektPartOverrider::getPriority() const { return std::numeric_limits<double>::quiet_NaN(); }
void VektPartOverrider::setSpace(phys::Space* /*space*/, bool /*force*/) {}
void VektPartOverrider::destroy() { VektPart::destroy(); }

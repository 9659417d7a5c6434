#include "world/parts/VektPartActivator.h"

#include <limits>

VektPartActivator::VektPartActivator(int32_t x, int32_t y) : VektPart(x, y) {}
VektPartActivator::~VektPartActivator() = default;
void VektPartActivator::createNew(const codec::Value& saveData_, const VektPointList& /*points*/) {
  loadSaveData(saveData_);
}
void VektPartActivator::loadSaveData(const codec::Value& saveData_) { VektPart::loadSaveData(saveData_); }
int32_t VektPartActivator::getConnectedIDCount() const { return 0; }
std::string VektPartActivator::getConnectedID(int32_t /*index*/) const { return ""; }
void VektPartActivator::assignPart(int32_t /*index*/, const VektPartPtr& /*part*/) {}
std::optional<std::vector<std::string>> VektPartActivator::getPullObjectIDPathList() const { return std::nullopt; }
void VektPartActivator::assignPullObject(const VektPartPtr& /*part*/, const VektExternalInfo* /*externalInfo*/) {}
void VektPartActivator::setPlaySoundFunction(const PlaySoundFunction& /*playSound*/) {}
void VektPartActivator::finishAssign() {}
double VektPartActivator::getPriority() const { return std::numeric_limits<double>::quiet_NaN(); }
void VektPartActivator::setSpace(phys::Space* /*space*/, bool /*force*/) {}
bool VektPartActivator::update(const rt::Point& /*viewCorner1*/, const rt::Point& /*viewCorner2*/) { return alive; }
void VektPartActivator::destroy() { VektPart::destroy(); }

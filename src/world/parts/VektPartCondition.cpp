#include "world/parts/VektPartCondition.h"

#include <limits>

VektPartCondition::VektPartCondition(int32_t x, int32_t y) : VektPart(x, y) {}
VektPartCondition::~VektPartCondition() = default;
void VektPartCondition::createNew(const codec::Value& saveData_, const VektPointList& /*points*/) {
  loadSaveData(saveData_);
}
void VektPartCondition::loadSaveData(const codec::Value& saveData_) { VektPart::loadSaveData(saveData_); }
int32_t VektPartCondition::getConnectedIDCount() const { return 0; }
std::string VektPartCondition::getConnectedID(int32_t /*index*/) const { return ""; }
void VektPartCondition::assignPart(int32_t /*index*/, const VektPartPtr& /*part*/) {}
std::optional<std::vector<std::string>> VektPartCondition::getIDPathList() const { return std::nullopt; }
void VektPartCondition::assignExternalObject(const VektPartPtr& /*part*/) {}
void VektPartCondition::finishAssign() {}
void VektPartCondition::setExternalCalls(const VektExternalInfo* /*externalInfo*/) {}
void VektPartCondition::setPlaySoundFunction(const PlaySoundFunction& /*playSound*/) {}
double VektPartCondition::getPriority() const { return std::numeric_limits<double>::quiet_NaN(); }
void VektPartCondition::setSpace(phys::Space* /*space*/, bool /*force*/) {}
bool VektPartCondition::update() { return alive; }
bool VektPartCondition::getState() const { return false; }
void VektPartCondition::destroy() { VektPart::destroy(); }

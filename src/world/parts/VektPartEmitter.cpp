#include "world/parts/VektPartEmitter.h"

#include "world/VektPartList.h"

VektPartEmitter::VektPartEmitter(int32_t x, int32_t y) : VektPart(x, y) {}
VektPartEmitter::~VektPartEmitter() = default;
void VektPartEmitter::createNew(const codec::Value& saveData_, const VektPointList& /*points*/) {
  loadSaveData(saveData_);
}
void VektPartEmitter::loadSaveData(const codec::Value& saveData_) { VektPart::loadSaveData(saveData_); }
std::string VektPartEmitter::getConnectedID(int32_t /*index*/) const { return ""; }
void VektPartEmitter::assignPart(int32_t /*index*/, const VektPartPtr& /*part*/) {}
void VektPartEmitter::finishAssign() {}
void VektPartEmitter::setSpace(phys::Space* /*space*/, bool /*force*/) {}
bool VektPartEmitter::update(VektPartList& /*list*/) { return alive; }
void VektPartEmitter::destroy() { VektPart::destroy(); }

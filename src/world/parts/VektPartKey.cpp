#include "world/parts/VektPartKey.h"

#include "runtime/display/events.h"
#include "world/VektPartBody.h"
#include "world/parts/VektPartCondition.h"

VektPartKey::VektPartKey(int32_t x, int32_t y) : VektPart(x, y) {}
VektPartKey::~VektPartKey() = default;
void VektPartKey::createNew(const codec::Value& saveData_, const VektPointList& /*points*/) {
  loadSaveData(saveData_);
}
void VektPartKey::loadSaveData(const codec::Value& saveData_) { VektPart::loadSaveData(saveData_); }
std::string VektPartKey::getConnectedID1() const { return ""; }
std::string VektPartKey::getConnectedID2() const { return ""; }
void VektPartKey::assignBody1(const std::shared_ptr<VektPartBody>& /*body*/) {}
void VektPartKey::assignCondition(const std::shared_ptr<VektPartCondition>& /*condition*/) {}
void VektPartKey::finishAssign() {}
void VektPartKey::update() {}
void VektPartKey::updateKeyboard(const rt::KeyboardEvent* /*event*/) {}
bool VektPartKey::getState() const { return false; }
void VektPartKey::destroy() { VektPart::destroy(); }

#include "world/VektPartList.h"

#include "world/VektMaterialList.h"
#include "world/VektPartBody.h"
#include "world/VektPartConstraint.h"
#include "world/VektPartGroupLink.h"
#include "world/VektPartMarker.h"
#include "world/parts/VektPartActivator.h"
#include "world/parts/VektPartCamera.h"
#include "world/parts/VektPartCondition.h"
#include "world/parts/VektPartEmitter.h"
#include "world/parts/VektPartGraphic.h"
#include "world/parts/VektPartKey.h"
#include "world/parts/VektPartOverrider.h"
#include "store/NestedPartList.h"
#include "graphics/GraphicAssetList.h"

VektPartList::VektPartList() = default;
VektPartList::~VektPartList() = default;

void VektPartList::setObjects(std::shared_ptr<NestedPartList> NPL_, std::shared_ptr<NestedPartList> NPLWorld_,
                              VektMaterialList* Materials_, std::shared_ptr<GraphicAssetList> GraphicAssets_,
                              std::shared_ptr<GraphicAssetList> TextureAssets_, const LayerLinks* layerLinks,
                              std::shared_ptr<const VektExternalInfo> ExternalInfo_, PlaySoundFunction playSound) {
  NPL = std::move(NPL_);
  NPLWorld = std::move(NPLWorld_);
  Materials = Materials_;
  GraphicAssets = std::move(GraphicAssets_);
  TextureAssets = std::move(TextureAssets_);
  Layers = layerLinks;
  ExternalInfo = std::move(ExternalInfo_);
  PlaySound = std::move(playSound);
}

int32_t VektPartList::loadParts() { return 0; }
void VektPartList::loadWorldObject(const std::string&, double, double, double, int32_t, const codec::Value&) {}
void VektPartList::addToSpace(phys::Space*) {}
std::shared_ptr<VektPartMarker> VektPartList::findMarkerBySubtype(const codec::Value&) const { return nullptr; }
void VektPartList::updateBodies() {}
void VektPartList::updateConditions() {}
void VektPartList::updateKeys() {}
void VektPartList::updateKeyboard(const rt::KeyboardEvent*) {}
void VektPartList::updateActivators(const rt::Point&, const rt::Point&) {}
void VektPartList::updateEmitters() {}
std::optional<rt::Matrix> VektPartList::updateCameras(double, double) { return std::nullopt; }
void VektPartList::updateMaterials(const std::vector<std::string>&) {}
void VektPartList::updateTextures(double, double, int32_t, int32_t) {}
void VektPartList::updateGraphics(const Corners&, bool) {}
void VektPartList::destroy() {
  main.forEachList([](auto& list) { list.clear(); });
  LoadList.forEachList([](auto& list) { list.clear(); });
}
VektPartBatchPtr VektPartList::getLoadListCopy() const { return std::make_shared<VektPartBatch>(LoadList); }
void VektPartList::setDictionarySpace(VektPartBatch&, phys::Space*) {}
void VektPartList::addDictionaryPartsToMainLists(VektPartBatch&) {}
void VektPartList::removeDictionaryPartsFromMainLists(VektPartBatch&) {}
void VektPartList::destroyPartsInDictionary(VektPartBatch&) {}
void VektPartList::resetPosition(const VektBodyList&, const VektGraphicList&) {}
void VektPartList::applyCustomModify(const VektBodyList&, const VektGraphicList&, double, double, double) {}
void VektPartList::showAndPlayGraphics(const std::string&, const std::string&, const std::string&, bool, bool) {}
void VektPartList::stopAllGraphicsAnimations() {}
void VektPartList::playGraphicsAnimations(const std::string&, const std::string&, const std::string&) {}
std::shared_ptr<VektPartBody> VektPartList::findBody(const VektBodyList&, const std::string&,
                                                     const std::shared_ptr<VektPartGroupLink>&) const {
  return nullptr;
}
std::shared_ptr<VektPart> VektPartList::findPart(const std::string&, const VektSearchList&,
                                                 const std::shared_ptr<VektPartGroupLink>&) const {
  return nullptr;
}
std::shared_ptr<VektPart> VektPartList::findPartByIDListRecursive(const std::vector<std::string>&,
                                                                  const VektBodyList&,
                                                                  const VektGroupLinkList&) const {
  return nullptr;
}

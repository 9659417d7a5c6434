// The part list's operations on spawned batches: one world-object instance
// per batch, taken out of the space and the main lists when it finishes,
// put back at a new place when it is reused, and destroyed when it dies.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "physics/body.h"
#include "runtime/display/sprite.h"
#include "world/VektPartBody.h"
#include "world/VektPartConstraint.h"
#include "world/VektPartGroupLink.h"
#include "world/VektPartList.h"
#include "world/VektPartMarker.h"
#include "world/parts/VektPartActivator.h"
#include "world/parts/VektPartCamera.h"
#include "world/parts/VektPartCondition.h"
#include "world/parts/VektPartEmitter.h"
#include "world/parts/VektPartGraphic.h"
#include "world/parts/VektPartKey.h"
#include "world/parts/VektPartOverrider.h"

namespace {

constexpr double kRadians = std::numbers::pi / 180;

// f(batch list, main list) for each of the eleven part kinds; the texture
// and update lists only ever repeat bodies and are handled apart.
template <class F>
void forEachKind(VektPartBatch& batch, VektPartBatch& main, F&& f) {
  f(batch.BList, main.BList);
  f(batch.CList, main.CList);
  f(batch.MList, main.MList);
  f(batch.CMList, main.CMList);
  f(batch.KList, main.KList);
  f(batch.CNList, main.CNList);
  f(batch.AList, main.AList);
  f(batch.OList, main.OList);
  f(batch.EList, main.EList);
  f(batch.GList, main.GList);
  f(batch.GLList, main.GLList);
}

template <class T>
void dropDead(VektTypedList<T>& list) {
  std::erase_if(list, [](const std::shared_ptr<T>& part) { return !part || !part->isAlive(); });
}

// The space pass with force: alive parts join space or leave theirs, dead
// ones leave the batch.
template <class T>
void spaceOver(VektTypedList<T>& list, phys::Space* space) {
  dropDead(list);
  for (const auto& part : list) part->setSpace(space, true);
}

// A pooled body would go on being drawn where it stopped: its textured
// outlines are hidden while it waits and shown again when it is reused.
void showTextures(VektPartBody& body, bool visible) {
  for (VektShapeRecord& record : body.getPartList())
    if (record.hasTexture && record.mc) record.mc->setVisible(visible);
}

}  // namespace

void VektPartList::setDictionarySpace(VektPartBatch& dictionary, phys::Space* space) {
  spaceOver(dictionary.BList, space);
  spaceOver(dictionary.CList, space);
  spaceOver(dictionary.CNList, space);
  spaceOver(dictionary.AList, space);
  spaceOver(dictionary.EList, space);
  spaceOver(dictionary.GList, space);
  spaceOver(dictionary.OList, space);
  for (const auto& body : dictionary.BList) showTextures(*body, space != nullptr);
}

void VektPartList::addDictionaryPartsToMainLists(VektPartBatch& dictionary) {
  forEachKind(dictionary, main, [](auto& batchList, auto& mainList) {
    mainList.insert(mainList.end(), batchList.begin(), batchList.end());
  });
  main.TexturesList.insert(main.TexturesList.end(), dictionary.TexturesList.begin(), dictionary.TexturesList.end());
  main.UpdateBodyList.insert(main.UpdateBodyList.end(), dictionary.UpdateBodyList.begin(),
                             dictionary.UpdateBodyList.end());
}

void VektPartList::removeDictionaryPartsFromMainLists(VektPartBatch& dictionary) {
  auto removeFirst = [](auto& batchList, auto& mainList) {
    for (const auto& part : batchList) {
      const auto at = std::find(mainList.begin(), mainList.end(), part);
      if (at != mainList.end()) mainList.erase(at);
    }
  };
  forEachKind(dictionary, main, removeFirst);
  removeFirst(dictionary.TexturesList, main.TexturesList);
  removeFirst(dictionary.UpdateBodyList, main.UpdateBodyList);
}

void VektPartList::destroyPartsInDictionary(VektPartBatch& dictionary) {
  dictionary.TexturesList.clear();
  dictionary.UpdateBodyList.clear();
  forEachKind(dictionary, main, [](auto& batchList, auto& mainList) {
    if (batchList.empty()) return;
    for (const auto& part : batchList)
      if (part && part->isAlive()) part->destroy();
    batchList.clear();
    // Also the dead parts of the level and of other batches.
    dropDead(mainList);
  });
  dropDead(main.TexturesList);
  dropDead(main.UpdateBodyList);
}

void VektPartList::resetPosition(const VektBodyList& bodies, const VektGraphicList& graphics) {
  for (const auto& body : bodies) body->resetInitPosition();
  for (const auto& graphic : graphics) graphic->resetInitPosition();
}

void VektPartList::applyCustomModify(const VektBodyList& bodies, const VektGraphicList& graphics, double x,
                                     double y, double rotation) {
  const double r = rotation * kRadians;
  const double c = std::cos(r);
  const double s = std::sin(r);
  // Each body keeps its place within the instance: its pose (back at its
  // first placement) is taken back into the instance's own frame and placed
  // anew, so bodies of one instance never land on one point.
  for (const auto& body : bodies) {
    const auto& engineBody = body->getBody();
    if (!engineBody) continue;
    const VektModifyParams first = body->getModifyParams().value_or(VektModifyParams{});
    const double r0 = first.rotation * kRadians;
    const phys::Vec2 p = engineBody->position();
    const double dx = p.x - first.x;
    const double dy = p.y - first.y;
    const double lx = std::cos(-r0) * dx - std::sin(-r0) * dy;
    const double ly = std::sin(-r0) * dx + std::cos(-r0) * dy;
    engineBody->setPosition({x + c * lx - s * ly, y + s * lx + c * ly});
    engineBody->setRotation(engineBody->rotation() - r0 + r);
  }
  for (const auto& graphic : graphics) {
    if (!graphic->getConnectedID1().empty()) continue;
    const double qx = graphic->getX();
    const double qy = graphic->getY();
    graphic->setPosition(x + c * qx - s * qy, y + s * qx + c * qy);
    graphic->setRotation(rotation);
  }
}

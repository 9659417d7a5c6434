/*
 * Changes other parts of a loaded world from one saved record: surface filters and materials,
 * joint settings, key settings, or several graphics merged into one picture. The record is loaded
 * first, and the IDs it names are offered to the caller, which passes the parts to assignPart.
 * Body, joint and key overrides take effect in that call, while graphics are only collected there
 * and merged by finishAssign. The subtype text and the class of the assigned part together pick
 * the override; a pair that does not match does nothing. finishAssign ends by destroying the part,
 * so every assignment has to come before it.
 */
#include "world/parts/VektPartOverrider.h"

#include <cmath>
#include <typeindex>

#include "app/AF.h"
#include "graphics/BitmapAnimation.h"
#include "graphics/BitmapAnimationAsset.h"
#include "graphics/BitmapAnimationStorage.h"
#include "graphics/BitmapDataCombine.h"
#include "runtime/display/bitmap.h"
#include "runtime/trace.h"
#include "world/VektMaterialList.h"
#include "world/VektPartBody.h"
#include "world/VektPartConstraint.h"
#include "world/VektPartGroupLink.h"
#include "world/parts/PartText.h"
#include "world/parts/VektPartGraphic.h"
#include "world/parts/VektPartKey.h"

VektPartOverrider::VektPartOverrider(int32_t x, int32_t y) : VektPart(x, y) {}
VektPartOverrider::~VektPartOverrider() = default;

void VektPartOverrider::createNew(const codec::Value& saveData_, const VektPointList& /*points*/) {
  loadSaveData(saveData_);
}

void VektPartOverrider::loadSaveData(const codec::Value& saveData_) {
  VektPart::loadSaveData(saveData_);
  // The IDs are appended, so loading a second record adds to the IDs already held instead of
  // replacing them.
  const std::vector<std::string> ids = vektparts::connectedIDs(saveData);
  cuid.insert(cuid.end(), ids.begin(), ids.end());
  if (const codec::Value p = saveData.get("priority"); !p.isAbsent()) priority = p.toNumber();
}

int32_t VektPartOverrider::getConnectedIDCount() const { return static_cast<int32_t>(cuid.size()); }

std::string VektPartOverrider::getConnectedID(int32_t index) const {
  return vektparts::idAt(cuid, index);
}

void VektPartOverrider::assignPart(int32_t index, const VektPartPtr& part, VektMaterialList& materials,
                                   const VektExternalInfo* externalInfo) {
  if (!alive || !part) return;
  // A group link stands for its members: bodies and constraints in it get the override one by one,
  // other members are skipped. The fixed index 2 has no effect on them, since apply reads the
  // index only for graphics.
  if (AF::getClassFromObject(part) == typeid(VektPartGroupLink)) {
    for (const auto& child : std::static_pointer_cast<VektPartGroupLink>(part)->getPartList()) {
      const std::type_index kind = AF::getClassFromObject(child);
      if (kind == typeid(VektPartBody) || kind == typeid(VektPartConstraint)) apply(2, child, materials, externalInfo);
    }
    return;
  }
  apply(index, part, materials, externalInfo);
}

namespace {
void applyMaterial(VektPartBody& body, const codec::Value& name, VektMaterialList& materials) {
  // An absent name, the text "none" and a name the list does not know each leave the body's
  // material as it was.
  if (name.isAbsent() || name.toText() == "none") return;
  if (auto material = materials.getVektMaterialByName(name.toText())) body.overrideMaterial(material);
}

constexpr const char* kJointKeys[] = {"frequency", "damping", "maxForce", "maxError"};
}  // namespace

void VektPartOverrider::apply(int32_t index, const VektPartPtr& part, VektMaterialList& materials,
                              const VektExternalInfo* externalInfo) {
  const std::string subtype = getSubtypeText();
  const std::type_index kind = AF::getClassFromObject(part);
  if (kind == typeid(VektPartBody)) {
    auto& body = static_cast<VektPartBody&>(*part);
    if (subtype == "Surface") {
      const codec::Value filters = saveData.get("interactionFilterChange");
      // Only the first entry is used; with an empty list the filters stay and the material is
      // still applied.
      if (filters.isList() && filters.size() > 0) {
        const codec::Value entry = filters.get(0);
        body.overrideInteractionFilters(entry.get("collisionGroup").toInt32(), entry.get("collisionMask").toInt32());
      }
      applyMaterial(body, saveData.get("material"), materials);
    } else if (subtype == "SurfaceSettings") {
      if (auto entry = getVersionEntry(externalInfo)) applyMaterial(body, entry->get("material"), materials);
    }
  } else if (kind == typeid(VektPartConstraint)) {
    auto& joint = static_cast<VektPartConstraint&>(*part);
    // -1 leaves a limit as it is, in both forms.
    auto setJoint = [&](const codec::Value& from) {
      // A key missing from the record is skipped, so frequency 5 with maxForce -1 sets the
      // frequency alone. A -1 for frequency or damping is passed on like other values.
      for (const char* key : kJointKeys) {
        const codec::Value v = from.get(key);
        if (v.isAbsent()) continue;
        const bool limit = std::string_view(key) == "maxForce" || std::string_view(key) == "maxError";
        if (limit && v.toNumber() == -1) continue;
        joint.overrideConstraintPropertyValue(key, v);
      }
    };
    if (subtype == "Joint") setJoint(saveData);
    else if (subtype == "JointSettings")
      if (auto entry = getVersionEntry(externalInfo)) setJoint(*entry);
  } else if (kind == typeid(VektPartKey)) {
    if (subtype != "KeySettings") return;
    auto& key = static_cast<VektPartKey&>(*part);
    if (auto entry = getVersionEntry(externalInfo)) key.overrideKeyProperties(*entry);
  } else if (kind == typeid(VektPartGraphic)) {
    if (subtype != "CombineGraphics") return;
    auto graphic = std::static_pointer_cast<VektPartGraphic>(part);
    // The graphic at index 0 receives the merged picture; the others are kept in the order of
    // assignment, which is the order they are added to the canvas.
    if (index == 0) mainGraphic = graphic;
    else graphicList.push_back(graphic);
  }
}

std::optional<codec::Value> VektPartOverrider::getVersionEntry(const VektExternalInfo* externalInfo) const {
  const codec::Value name = saveData.get("settingsVersionObjectName");
  if (name.isAbsent()) {
    rt::trace("warning: version name does not exist");
    return std::nullopt;
  }
  if (!externalInfo) {
    rt::trace("warning: object does not exist");
    return std::nullopt;
  }
  codec::Value current = externalInfo->data;
  // The name is a dotted path into the host's data: "a.b" reads the field a and then b inside it.
  // The first missing step ends the walk with no entry.
  for (const std::string& step : vektparts::split(name.toText(), '.')) {
    current = current.get(step);
    if (current.isAbsent()) {
      rt::trace("warning: object does not exist");
      return std::nullopt;
    }
  }
  const double n = current.toNumber();
  // NaN has to be caught before the range test: its comparisons with 0 and the list size are both
  // false, so it would reach the cast to an index.
  if (std::isnan(n)) {
    rt::trace("warning: value is not number");
    return std::nullopt;
  }
  // Rounds to the nearest whole number, halves upward: 1.4 picks entry 1, 1.5 picks entry 2, and
  // -0.6 becomes -1 and picks none.
  const double v = std::floor(n + 0.5);
  const codec::Value settings = saveData.get("settings");
  if (v < 0 || !settings.isList() || v >= static_cast<double>(settings.size())) return std::nullopt;
  const codec::Value entry = settings.get(static_cast<size_t>(v));
  if (entry.isAbsent() || (entry.isRecord() && entry.empty())) return std::nullopt;
  return entry;
}

void VektPartOverrider::finishAssign() {
  // Merging has to come first, because destroy drops the references to the collected graphics.
  if (alive && getSubtypeText() == "CombineGraphics") combineGraphics();
  destroy();
}

void VektPartOverrider::combineGraphics() {
  if (!mainGraphic || graphicList.empty()) return;
  const int32_t width = saveData.get("width").toInt32();
  const int32_t height = saveData.get("height").toInt32();
  if (width <= 0 || height <= 0) {
    rt::trace("warning: " + toString() + " has no positive width and height; nothing is combined");
    return;
  }
  BitmapDataCombine canvas(width, height, saveData.get("transparent").toBoolean());
  for (const auto& g : graphicList) {
    if (!g->isAlive()) continue;
    const auto animation = g->getBitmapAnimationObject();
    const auto storage = animation ? animation->getStorage() : nullptr;
    // A graphic without a picture adds nothing to the canvas, but is still destroyed below with
    // the others.
    if (!storage || !storage->getBitmapData() || storage->getBitmapData()->empty()) continue;
    // Places the first bitmap relative to the main graphic, less the bitmap's own offset, and cuts
    // toward zero: x 30.5 against a main x of 10 with offset 5 gives 15.
    const auto offsetX = static_cast<int32_t>(std::trunc(g->getX() - mainGraphic->getX() - storage->getOffsetX()));
    const auto offsetY = static_cast<int32_t>(std::trunc(g->getY() - mainGraphic->getY() - storage->getOffsetY()));
    canvas.addBitmapData(*storage->getBitmapData()->front(), offsetX, offsetY);
  }
  auto asset = std::make_shared<BitmapAnimationAsset>();
  asset->createFromBitmap(rt::Bitmap::create(canvas.getBitmapData()));
  // The graphic owns the merged picture and frees it when it goes.
  mainGraphic->replaceBitmap(asset, true);
  canvas.destroy(false);
  // Their pictures are now part of the main graphic, so leaving them alive would show them twice.
  for (const auto& g : graphicList)
    if (g->isAlive()) g->destroy();
}

double VektPartOverrider::getPriority() const { return priority; }
void VektPartOverrider::setSpace(phys::Space* /*space*/, bool /*force*/) {}

void VektPartOverrider::destroy() {
  if (!alive) return;
  mainGraphic.reset();
  graphicList.clear();
  cuid.clear();
  VektPart::destroy();
}

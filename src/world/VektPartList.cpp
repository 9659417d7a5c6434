/*
 * Turns the part records of a level or of one world object into parts, links them, runs them frame
 * by frame and tears them down. Loading fills LoadList, a batch of typed lists; addToSpace
 * resolves the ids in it to parts, puts them into the space and appends the batch to main, whose
 * lists the frame passes walk. Linking waits for the whole batch, because a part may name one that
 * comes later in the records. A bad record, or a part that throws in its frame update, is dropped
 * alone, while a batch past a cap is refused whole.
 */
#include "world/VektPartList.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>

#include "graphics/GraphicAssetList.h"
#include "physics/body.h"
#include "runtime/display/events.h"
#include "runtime/display/sprite.h"
#include "runtime/error.h"
#include "runtime/numbers.h"
#include "runtime/trace.h"
#include "store/NestedPartList.h"
#include "world/defaults.h"
#include "world/VektMaterialList.h"
#include "world/VektPartBody.h"
#include "world/VektPartConstraint.h"
#include "world/VektPartGroupLink.h"
#include "world/VektPartMarker.h"
#include "world/VektPartSort.h"
#include "world/parts/VektPartActivator.h"
#include "world/parts/VektPartCamera.h"
#include "world/parts/VektPartCondition.h"
#include "world/parts/VektPartEmitter.h"
#include "world/parts/VektPartGraphic.h"
#include "world/parts/VektPartKey.h"
#include "world/parts/VektPartOverrider.h"

namespace {

// The order matters: loadPartsRecursive reads the values back by position, with the type at 0, the
// ids at 1 and 2, layer and depth at 3 and 4, and x and y at 5 and 6.
const std::vector<std::string> LoadPartList = {"type", "UID", "MID", "layerNum", "depth", "currentX", "currentY"};

// A record that cannot be loaded; the loop traces it and goes on.
struct SkipRecord : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A batch past one of the caps: the whole batch is refused.
struct BatchTooLarge : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// An absent value becomes the empty text, which findBody and findPart take as no id, so an unset
// id matches nothing.
std::string textOf(const codec::Value& v) { return v.isAbsent() ? "" : v.toText(); }

// True for a string that is present and empty, false for an absent value. The callers rest on that
// difference: an absent "bodyType" still gives a body, an empty one does not.
bool isEmptyText(const codec::Value& v) { return v.isString() && v.asString().empty(); }

// Both sides are compared as text, so a number in the filter can match the same digits held as a
// string.
bool listHoldsText(const codec::Value& list, const codec::Value& value) {
  if (!list.isList() || value.isAbsent()) return false;
  const std::string text = value.toText();
  for (const codec::Value& item : list.asList())
    if (!item.isAbsent() && item.toText() == text) return true;
  return false;
}

// One hit in any of the four lists is enough to leave the record out. A list that the filter lacks
// excludes nothing, and a filter that is not a record lets everything through.
bool isFilteredOut(const codec::Value& filter, const std::string& type, const codec::Value& saveData) {
  if (!filter.isRecord()) return false;
  return listHoldsText(filter.get("type"), codec::Value(type)) ||
         listHoldsText(filter.get("name"), saveData.get("name")) ||
         listHoldsText(filter.get("groupName"), saveData.get("groupName")) ||
         listHoldsText(filter.get("subtype"), saveData.get("subtype"));
}

// (mx, my) + R(mr)·p, mr in degrees.
rt::Point place(const VektModifyParams& m, double x, double y) {
  // The point is turned first and moved after. With m at (10, 0) and a rotation of 90, the point
  // (2, 0) lands on (10, 2).
  const double r = m.rotation * std::numbers::pi / 180;
  return {m.x + x * std::cos(r) - y * std::sin(r), m.y + x * std::sin(r) + y * std::cos(r)};
}

template <class List>
void eraseDead(List& list) {
  std::erase_if(list, [](const auto& part) { return !part || !part->isAlive(); });
}

// Matches by pointer, not by unique id, so another part with the same id stays. A part that is no
// longer in the list is no error.
template <class List, class Part>
void eraseFirst(List& list, const Part& part) {
  auto it = std::find(list.begin(), list.end(), part);
  if (it != list.end()) list.erase(it);
}

// Dead parts are swept out on the way. After an erase the next part slides into slot i, so the
// index moves on only past a live part. The local copy of the pointer keeps the part alive through
// its own call.
template <class List>
void spacePassOver(List& list, phys::Space* space, bool force) {
  for (size_t i = 0; i < list.size();) {
    auto part = list[i];
    if (part->isAlive()) {
      part->setSpace(space, force);
      ++i;
    } else {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

// A part whose frame work failed: traced once with its ids, taken out of the
// space and destroyed, so that the level goes on without it.
template <class Part>
void retireFailedPart(Part& part, const std::exception& error) {
  rt::trace("error: " + part.toString() + " failed in its update and is dropped: " + error.what());
  try {
    // A kind without a matching setSpace compiles to no call here. The others leave the space
    // before destroy runs.
    if constexpr (requires { part.setSpace(nullptr, true); }) part.setSpace(nullptr, true);
    if (part.isAlive()) part.destroy();
  } catch (const std::exception& again) {
    // A second failure stops here, so the pass that called this still goes on to its next part.
    rt::trace("error: " + part.toString() + " failed to tear down: " + again.what());
  }
}

// Teardown goes on past a part that fails in it.
template <class Call>
void tearDownStep(const VektPart& part, Call call) {
  try {
    call();
  } catch (const std::exception& error) {
    rt::trace("error: " + part.toString() + " failed to tear down: " + error.what());
  }
}

// The dropping pass: a part that answers false leaves the list; parts
// appended during the pass wait for the next one.
template <class List, class Call>
void dropPass(List& list, Call call) {
  std::ptrdiff_t length = static_cast<std::ptrdiff_t>(list.size());
  // The first bound keeps appended parts out of this pass. The second is needed because length is
  // lowered only for parts erased below, while a call may itself shrink the list.
  for (std::ptrdiff_t i = 0; i < length && i < static_cast<std::ptrdiff_t>(list.size()); ++i) {
    auto part = list[static_cast<size_t>(i)];
    bool keep;
    try {
      keep = call(*part);
    } catch (const std::exception& error) {
      retireFailedPart(*part, error);
      keep = false;
    }
    if (keep) continue;
    // The call may have changed the list, so the part is looked up again instead of being erased
    // at i.
    auto it = std::find(list.begin(), list.end(), part);
    if (it == list.end()) continue;
    // Erasing at or before i shifts the rest down by one, so i steps back to keep the next part
    // from being passed over. In A, B, C with B dropped at i = 1, i falls to 0 and length to 2,
    // and the next turn reads C at 1.
    if (it - list.begin() <= i) --i;
    list.erase(it);
    --length;
  }
}

// Where two parts share an id, the one earlier in the list wins.
template <class Kind>
std::shared_ptr<Kind> firstWithID(const VektTypedList<Kind>& list, const std::string& id) {
  for (const auto& part : list)
    if (part->getUniqueID() == id) return part;
  return nullptr;
}

// Stands in when no layers were set, so that the lookups need no null test; a search in it finds
// nothing.
const LayerLinks kNoLayers;

}  // namespace

// One entry of a "partList" with its common fields read out, built afresh on each turn of the
// loading loop. The index counts within the array that the list's cursor stands on, so points()
// has to run before the cursor moves elsewhere.
struct VektPartList::Record {
  int32_t index = 0;
  codec::Value data;  // the record itself
  std::string type;
  std::string uniqueID;
  std::string modifyID;
  int32_t layer = 0;
  int32_t depth = 0;
  int32_t x = 0;
  int32_t y = 0;
  codec::Value saveData;

  // Gives the subject of a sentence that the SkipRecord text completes, so those texts start with
  // a verb: "part record 3 (PartPoly, UID = 7) has fewer than 3 points".
  std::string describe() const {
    return "part record " + std::to_string(index) + " (" + type + ", UID = " + uniqueID + ")";
  }

  // The record's points, checked: two number arrays of one length.
  VektPointList points(NestedPartList& list, size_t atLeast = 0) const {
    codec::Value X = data.get("TPX");
    codec::Value Y = data.get("TPY");
    if (!X.isList() || !Y.isList()) throw SkipRecord("has no \"TPX\" and \"TPY\" point arrays");
    if (X.size() != Y.size()) throw SkipRecord("has point arrays of different lengths");
    // The lengths are known to be equal by now, so one index serves both arrays. The finite test
    // turns away infinities as well as values that are not numbers.
    for (size_t k = 0; k < X.size(); ++k)
      if (!std::isfinite(X.get(k).toNumber()) || !std::isfinite(Y.get(k).toNumber()))
        throw SkipRecord("has a point that is not a number");
    // With the default of 0 even empty arrays pass, as for markers and cameras; loadShape asks for
    // 2 points for a circle and 3 for a polygon.
    if (X.size() < atLeast) throw SkipRecord("has fewer than " + std::to_string(atLeast) + " points");
    return std::make_shared<std::vector<rt::Point>>(list.getPartPoints(index, true));
  }
};

VektPartList::VektPartList() = default;
VektPartList::~VektPartList() = default;

// Materials and Layers are kept as plain pointers, so what they point at must outlive its use
// here. Without NPL a level loads no parts; without NPLWorld instance records are passed over in
// silence and loadWorldObject throws.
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

// ---- loading ------------------------------------------------------------

void VektPartList::startBatch() {
  // The caps hold per batch: a level load and each spawned world object start again from zero.
  batchCount = {};
  groupChain.clear();
}

// The caller picks the counter by member pointer, and only the cap of that counter is tested. The
// count is raised before the test, so reaching the limit exactly is accepted and one more throws.
// The exception passes through the record loop up to loadParts or loadWorldObject, which discard
// the batch.
void VektPartList::tally(size_t BatchCount::*what, size_t added) {
  struct Cap {
    size_t BatchCount::*counter;
    size_t limit;
    const char* what;
  };
  static constexpr Cap caps[] = {
      {&BatchCount::records, world::defaults::kMaxBatchRecords, "part records"},
      {&BatchCount::parts, world::defaults::kMaxBatchParts, "parts"},
      {&BatchCount::shapes, world::defaults::kMaxBatchShapes, "shapes"},
      {&BatchCount::joints, world::defaults::kMaxBatchJoints, "joints"},
  };
  batchCount.*what += added;
  for (const Cap& cap : caps)
    if (cap.counter == what && batchCount.*what > cap.limit)
      throw BatchTooLarge("more than " + std::to_string(cap.limit) + " " + cap.what);
}

// Returns how many records were skipped because they threw. Records that are filtered out, of an
// unknown type or naming an unknown world object return quietly and are not counted. The parts
// wait in LoadList until addToSpace links them.
int32_t VektPartList::loadParts() {
  for (const auto& body : main.BList) {
    body->setUnused();
    body->setPartsUnused();
  }
  skippedRecords = 0;
  instanceChain.clear();
  if (!NPL) return 0;
  // A damaged record without its list loads as nothing, in plain sight; the
  // next level's record is read afresh.
  auto listed = [](const NestedPartList& list) { return list.getRoot().get("partList").isList(); };
  if (!listed(*NPL)) {
    rt::trace("Warning: the level record has no \"partList\". Loading no parts.");
    return 0;
  }
  saveID = NPL->getSaveID();
  NPL->gotoPartList();
  if (NPLWorld && listed(*NPLWorld)) NPLWorld->gotoPartList();
  const codec::Value filter = ExternalInfo ? ExternalInfo->data.get("Filter") : codec::Value();
  startBatch();
  try {
    loadPartsRecursive(*NPL, NPL->getCurrentObject(), nullptr, nullptr, std::nullopt, filter);
  } catch (const BatchTooLarge& error) {
    // The parts made before the cap was passed already sit in LoadList; left there, the next
    // addToSpace would bring a fragment of the level to life.
    destroyPartsInDictionary(LoadList);
    instanceChain.clear();
    rt::trace(std::string("Warning: the level record holds ") + error.what() + ", past what a level may hold. Loading no parts.");
  }
  NPL->gotoPartList();
  return skippedRecords;
}

// Walks one array of records and comes back here through loadRecord for nested groups and
// instances. body is the body of the enclosing group, or null where shapes make their own; owner
// is the enclosing instance, or null for the level itself; placement is that instance's pose,
// unset for the level.
void VektPartList::loadPartsRecursive(NestedPartList& list, const codec::Value& records,
                                      const std::shared_ptr<VektPartBody>& body, const OwnerPtr& owner,
                                      const Placement& placement, const codec::Value& filter) {
  const int32_t count = static_cast<int32_t>(records.size());
  for (int32_t i = 0; i < count; ++i) {
    // Counted before the filter and the type check, so records that yield no part use up the cap
    // too.
    tally(&BatchCount::records);
    // Nested groups and instances move the cursor; every record is read
    // from the array it belongs to.
    list.setCurrentObject(records);
    Record record;
    record.index = i;
    record.data = records.get(i);
    try {
      std::vector<codec::Value> values = list.getPartValues(LoadPartList, i);
      // An absent type gets a text of its own, so that the trace for unknown types has something
      // to show.
      record.type = values[0].isAbsent() ? "null" : values[0].toText();
      record.uniqueID = textOf(values[1]);
      record.modifyID = textOf(values[2]);
      record.layer = values[3].toInt32();
      record.depth = values[4].toInt32();
      record.x = values[5].toInt32();
      record.y = values[6].toInt32();
      record.saveData = list.getPartSaveDataReference(i);
      loadRecord(list, record, body, owner, placement, filter);
    } catch (const BatchTooLarge&) {
      // This handler must stand before the general one, since BatchTooLarge is a std::exception
      // too and would otherwise pass for a single bad record, with the loop running on past the
      // cap.
      throw;
    } catch (const std::exception& error) {
      // Only the failing record is lost. One inside a group or an instance is caught by the nested
      // loop, so its siblings still load.
      ++skippedRecords;
      rt::trace("Warning: " + record.describe() + " " + error.what() + ". Skipping it.");
    }
  }
  list.setCurrentObject(records);
}

void VektPartList::loadRecord(NestedPartList& list, const Record& record, const std::shared_ptr<VektPartBody>& body,
                              const OwnerPtr& owner, const Placement& placement, const codec::Value& filter) {
  const std::string& type = record.type;
  // The filter runs ahead of the type and save data checks, so a record that is left out causes no
  // warning.
  if (filter.isRecord() && isFilteredOut(filter, type, record.saveData)) return;
  static const std::vector<std::string> known = {
      "PartGroupLink", "PartGroup", "PartPoly", "PartCircle", "PartJoint", "PartMarker", "PartCamera",
      "PartActivator", "PartKey", "PartCondition", "PartEmitter", "PartOverrider", "PartGraphic"};
  if (std::find(known.begin(), known.end(), type) == known.end()) {
    rt::trace(type + " is not recognized at loadPartsRecursive in VektPartList. Skipping instead.");
    return;
  }
  if (!record.saveData.isRecord()) throw SkipRecord("has no save data");

  // Binds what the plain kinds have in common, so that the branches below differ just in the
  // target list and the points. It returns the new part, which the graphic branch needs in order
  // to store its placement.
  auto add = [&](auto& loadList, const VektPointList& points) {
    return addPart(loadList, record.x, record.y, record.uniqueID, record.modifyID, record.layer, record.depth,
                   record.saveData, points, owner);
  };
  if (type == "PartGroupLink") {
    loadInstance(record, body, owner, placement, filter);
  } else if (type == "PartGroup") {
    loadGroup(list, record, body, owner, placement, filter);
  } else if (type == "PartPoly" || type == "PartCircle") {
    loadShape(list, record, body, owner, placement);
  } else if (type == "PartJoint") {
    // An empty subtype means no joint and is no fault; an absent one goes on to createNew.
    if (isEmptyText(record.saveData.get("subtype"))) return;
    VektPointList points = record.points(list);
    // The joint reads its anchors by index into its points.
    codec::Value ddp = record.saveData.get("ddp");
    if (ddp.isList()) {
      for (const codec::Value& entry : ddp.asList()) {
        // An entry is either a plain index or a list that starts with one. The negated test below
        // also catches a value that is not a number: with 2 points, 0 and 1 pass, while 2, -1 and
        // NaN are refused.
        const double k = entry.isList() ? entry.get(0).toNumber() : entry.toNumber();
        if (!(k >= 0 && k < static_cast<double>(points->size())))
          throw SkipRecord("names a point that it does not have");
      }
    }
    // A joint counts twice, here against the joint cap and in addPart against the cap for parts.
    tally(&BatchCount::joints);
    add(LoadList.CList, points);
  } else if (type == "PartMarker") {
    add(LoadList.MList, record.points(list));
  } else if (type == "PartCamera") {
    add(LoadList.CMList, record.points(list));
  } else if (type == "PartActivator") {
    add(LoadList.AList, record.points(list));
  } else if (type == "PartKey") {
    add(LoadList.KList, nullptr);
  } else if (type == "PartCondition") {
    add(LoadList.CNList, nullptr);
  } else if (type == "PartEmitter") {
    add(LoadList.EList, nullptr);
  } else if (type == "PartOverrider") {
    add(LoadList.OList, nullptr);
  } else if (type == "PartGraphic") {
    // The placement is stored now and applied in assignLateModifyParameters, once it is known
    // whether the graphic hangs on a body.
    add(LoadList.GList, nullptr)->assignModifyParams(placement);
  }
}

void VektPartList::loadGroup(NestedPartList& list, const Record& record, const std::shared_ptr<VektPartBody>& body,
                             const OwnerPtr& owner, const Placement& placement, const codec::Value& filter) {
  codec::Value records = record.data.get("partList");
  if (!records.isList()) throw SkipRecord("is a group without a \"partList\"");
  // An empty group makes no body and is not a skipped record.
  if (records.size() == 0) return;
  // The arrays are compared by identity, not content, so two groups with equal records both load,
  // while one that contains itself is stopped before it recurses without end.
  if (std::find(groupChain.begin(), groupChain.end(), records.identity()) != groupChain.end())
    throw SkipRecord("is a group inside itself");
  // The group's body is made at (0, 0), and loadShape adds each shape at its own x and y as an
  // offset. Inside an outer group this returns the outer body, so nested groups merge into one.
  // With an empty "bodyType" and no outer body it is null, and the shapes below get bodies of
  // their own.
  auto groupBody = addBody(record, 0, 0, body, owner, placement);
  groupChain.push_back(records.identity());
  // Popping in a destructor keeps the chain right when a passed cap unwinds the recursion.
  struct Pop {
    std::vector<const void*>& chain;
    ~Pop() { chain.pop_back(); }
  } pop{groupChain};
  loadPartsRecursive(list, records, groupBody, owner, placement, filter);
  // Comes after the recursion because the nested records add their shapes to this body.
  if (groupBody) groupBody->align();
}

// Loads the records of a named world object in place of one instance record. The children get the
// new link as owner, which confines their id lookups to this instance, and a placement that
// combines this record's pose with that of the instance around it.
void VektPartList::loadInstance(const Record& record, const std::shared_ptr<VektPartBody>& body,
                                const OwnerPtr& owner, const Placement& placement, const codec::Value& filter) {
  if (!NPLWorld) return;
  const codec::Value subtype = record.saveData.get("subtype");
  const std::string name = textOf(subtype);
  // The chain holds the names of the instances now being loaded. A inside B inside A is refused,
  // while the same object used twice side by side is fine, since its name is popped between the
  // two.
  if (std::find(instanceChain.begin(), instanceChain.end(), name) != instanceChain.end()) {
    std::string chain;
    for (const std::string& outer : instanceChain) chain += outer + " > ";
    throw SkipRecord("instantiates world object " + name + " inside itself (" + chain + name + ")");
  }
  // NPLWorld has a single cursor, and a nested instance is read while an outer loop walks that
  // same list. The destructor puts the cursor back on each way out, the early return and the
  // exceptions included.
  const codec::Value remembered = NPLWorld->getCurrentObject();
  struct Restore {
    NestedPartList& list;
    codec::Value cursor;
    ~Restore() { list.setCurrentObject(cursor); }
  } restore{*NPLWorld, remembered};

  NPLWorld->gotoPartList();
  const codec::Value root = NPLWorld->getCurrentObject();
  const int32_t index = NPLWorld->getGroupIndexBySaveDataProperty("subtype", subtype);
  // An unknown name loads nothing and is not counted, unlike a known one without its records,
  // which is skipped with a warning.
  if (index < 0) return;
  const codec::Value records = root.get(index).get("partList");
  if (!records.isList()) throw SkipRecord("names world object " + name + ", which has no \"partList\"");

  const double x = record.x;
  const double y = record.y;
  const double grot = record.saveData.numberOr("grot", 0);
  VektModifyParams inner{x, y, grot};
  if (placement) {
    // The record's offset is turned by the outer rotation and added to the outer position, and the
    // rotations add up in degrees. With an outer pose of (100, 50) at 90, a record at (10, 0) with
    // "grot" 15 gets (100, 60) at 105.
    const double d = std::sqrt(x * x + y * y);
    const double a = placement->rotation * std::numbers::pi / 180 + std::atan2(y, x);
    inner = {placement->x + d * std::cos(a), placement->y + d * std::sin(a), grot + placement->rotation};
  }
  // The placement moves the instance's bodies once they are linked, where a
  // bad number could no longer be skipped.
  if (!std::isfinite(inner.x) || !std::isfinite(inner.y) || !std::isfinite(inner.rotation))
    throw SkipRecord("has a placement that is not a finite number (\"grot\" " + textOf(record.saveData.get("grot")) + ")");
  // The link has to exist before the recursion, because the children register with it. It joins
  // the outer instance's children too when there is one, which is what makes paths through nested
  // instances work.
  auto link = addPart(LoadList.GLList, record.x, record.y, record.uniqueID, record.modifyID, record.layer,
                      record.depth, record.saveData, nullptr, owner);
  instanceChain.push_back(name);
  struct Pop {
    std::vector<std::string>& chain;
    ~Pop() { chain.pop_back(); }
  } pop{instanceChain};
  // The body is handed on, so the shapes of an instance that stands inside a group join that
  // group's body.
  loadPartsRecursive(*NPLWorld, records, body, link, inner, filter);
}

void VektPartList::loadShape(NestedPartList& list, const Record& record, const std::shared_ptr<VektPartBody>& body,
                             const OwnerPtr& owner, const Placement& placement) {
  const bool circle = record.type == "PartCircle";
  VektPointList points = record.points(list, circle ? 2 : 3);
  // A group's body stands at the origin, so the shape carries its place as an offset. A shape on
  // its own has its body at x and y already, and an offset would count the place twice.
  const double offsetX = body ? record.x : 0;
  const double offsetY = body ? record.y : 0;
  auto target = addBody(record, record.x, record.y, body, owner, placement);
  // No enclosing body and an empty "bodyType" bring the code here. A shape cannot do without a
  // body, so one is made with the same settings that addBody gives, but without looking for an
  // earlier body of that id.
  if (!target) {
    tally(&BatchCount::parts);
    target = std::make_shared<VektPartBody>(record.x, record.y);
    target->setUniqueID(record.uniqueID);
    target->setModifyID(record.modifyID);
    target->setLayer(record.layer);
    target->setDepth(record.depth);
    if (owner) target->assignWorldObjectOwner(owner);
    target->loadSaveData(record.saveData);
    target->setUsed();
    target->assignModifyParams(placement);
    if (owner) owner->addPart(target);
    LoadList.BList.push_back(target);
  }
  const int32_t existing = target->findPart(record.uniqueID);
  bool reuse = false;
  if (existing >= 0) {
    // A shape with this id is already on the body. If its modify id still fits, it is kept and
    // marked as used; otherwise it is removed and built again below.
    if (!target->isPartChanged(existing, record.modifyID)) {
      target->setPartUsed(existing);
      reuse = true;
    } else {
      target->removePart(existing);
    }
  }
  if (!reuse) {
    VektGeometry geometry = circle ? Builder.buildCircleShape(*points) : Builder.buildGeomPoly(*points);
    const codec::Value subtype = record.saveData.get("subtype");
    const bool textured = !subtype.isAbsent() && !isEmptyText(subtype);
    const size_t before = target->getPartList().size();
    // The points go in twice: the first of the two arguments is null when the shape has no texture
    // subtype, the second is given in both cases.
    target->addPart(geometry, record.uniqueID, record.modifyID, record.layer, record.saveData, offsetX, offsetY,
                    textured ? points : nullptr, points);
    // addPart may leave the list as it was, and back() would then be an older part or none. Growth
    // is therefore tested first, and the cap counts the new part's shapeList, which may hold more
    // than one shape.
    if (target->getPartList().size() > before) tally(&BatchCount::shapes, target->getPartList().back().shapeList.size());
    target->setPartUsed();
  }
  // In a group this is left to loadGroup, which aligns the shared body after its records are
  // loaded.
  if (!body) target->align();
}

// Gives the body that a record's shapes belong to: the enclosing one if there is one, null when
// "bodyType" is empty, else a body of the record's own. A second record with the same id under the
// same owner shares the first one's body and overwrites its settings; x and y count only for a new
// body.
std::shared_ptr<VektPartBody> VektPartList::addBody(const Record& record, int32_t x, int32_t y,
                                                    const std::shared_ptr<VektPartBody>& body, const OwnerPtr& owner,
                                                    const Placement& placement) {
  if (body || isEmptyText(record.saveData.get("bodyType"))) return body;
  auto found = findBody(LoadList.BList, record.uniqueID, owner);
  if (!found) tally(&BatchCount::parts);
  auto target = found ? found : std::make_shared<VektPartBody>(x, y);
  target->setUniqueID(record.uniqueID);
  target->setModifyID(record.modifyID);
  target->setLayer(record.layer);
  target->setDepth(record.depth);
  target->loadSaveData(record.saveData);
  target->setUsed();
  target->assignModifyParams(placement);
  if (owner) {
    target->assignWorldObjectOwner(owner);
    // A body that was found is already among the owner's children and would otherwise be listed
    // twice.
    if (!found) owner->addPart(target);
  }
  // A body joins the batch only once it has read its save data.
  if (!found) LoadList.BList.push_back(target);
  return target;
}

// The way into the batch for all kinds but bodies, which addBody and loadShape make. The cap is
// tested before the part is made, and the owner is set before createNew reads the save data.
template <class T>
std::shared_ptr<T> VektPartList::addPart(VektTypedList<T>& list, int32_t x, int32_t y, const std::string& uniqueID,
                                         const std::string& modifyID, int32_t layer, int32_t depth,
                                         const codec::Value& saveData, const VektPointList& points,
                                         const OwnerPtr& owner) {
  tally(&BatchCount::parts);
  auto part = std::make_shared<T>(x, y);
  part->setUniqueID(uniqueID);
  part->setModifyID(modifyID);
  part->setLayer(layer);
  part->setDepth(depth);
  if (owner) part->assignWorldObjectOwner(owner);
  part->createNew(saveData, points);
  // The instance lists it only once it is made, so a record that fails
  // leaves nothing behind.
  if (owner) owner->addPart(part);
  part->setUsed();
  list.push_back(part);
  return part;
}

// Loads one world object as a batch of its own into LoadList, as a spawned instance with its link
// on top. The parts are not linked or in a space until addToSpace runs. An unknown name throws,
// where an instance record in a level would load nothing.
void VektPartList::loadWorldObject(const std::string& subtype, double x, double y, double rotation, int32_t layerNum,
                                   const codec::Value& Filter) {
  if (!NPLWorld) throw rt::Error("error: world object is not found: " + subtype);
  NPLWorld->gotoPartList();
  const codec::Value root = NPLWorld->getCurrentObject();
  const int32_t index = NPLWorld->getGroupIndexBySaveDataProperty("subtype", codec::Value(subtype));
  if (index < 0) throw rt::Error("error: world object is not found: " + subtype);
  const std::vector<codec::Value> values = NPLWorld->getPartValues({"UID", "MID", "depth"}, index);
  const codec::Value saveData = NPLWorld->getPartSaveDataReference(index);
  startBatch();
  // Seeding the chain with the object's own name lets loadInstance refuse it at the first level
  // where it contains itself.
  instanceChain.assign(1, subtype);
  try {
    // The link takes whole coordinates, while the placement given to its children keeps the
    // fractions of x and y.
    auto link = addPart(LoadList.GLList, rt::toInt32(x), rt::toInt32(y), textOf(values[0]), textOf(values[1]),
                        layerNum, values[2].toInt32(), saveData);
    loadPartsRecursive(*NPLWorld, root.get(index).get("partList"), nullptr, link, VektModifyParams{x, y, rotation},
                       Filter);
  } catch (const BatchTooLarge& error) {
    // The half-made batch, link included, is destroyed and the cursor put back before the error
    // goes to the caller.
    destroyPartsInDictionary(LoadList);
    instanceChain.clear();
    NPLWorld->gotoPartList();
    throw rt::Error("error: world object " + subtype + " holds " + error.what() + ", past what one may hold");
  }
  instanceChain.clear();
  NPLWorld->gotoPartList();
}

// ---- linking ------------------------------------------------------------

void VektPartList::addToSpace(phys::Space* space) {
  // The order counts. Joints take their anchors while the bodies still stand where the records put
  // them, so assignLateModifyParameters moves the bodies only after setConstraints. The space pass
  // comes after the moves, and emptying LoadList comes last because the id lookups search it.
  setBodies();
  setConstraints();
  setTextures();
  setGraphics();
  assignLateModifyParameters();
  setCameras();
  setKeys();
  setConditions();
  setActivators();
  // Group links: each instance recorded its children while loading.
  setEmitters();
  setOverriders();
  spacePass(LoadList, space, false);
  moveLoadListsToMainLists();
}

void VektPartList::setBodies() {
  if (Materials) {
    for (const std::string& name : Materials->getNameList()) {
      auto material = Materials->getVektMaterialByName(name);
      for (const auto& body : LoadList.BList) body->tryToAssignMaterial(material, name);
    }
  }
  // updateBodies walks this shorter list, so bodies that need no frame update cost nothing there.
  for (const auto& body : LoadList.BList)
    if (body->doesNeedUpdate()) LoadList.UpdateBodyList.push_back(body);
}

void VektPartList::setConstraints() {
  for (const auto& joint : LoadList.CList) {
    // A side whose id is empty or unknown is left without a body. The two sides are looked up
    // independently, so one can be set without the other.
    const auto owner = joint->getWorldObjectOwner();
    if (auto body = findBody(LoadList.BList, joint->getConnectedID1(), owner)) joint->assignBody1(body);
    if (auto body = findBody(LoadList.BList, joint->getConnectedID2(), owner)) joint->assignBody2(body);
  }
}

void VektPartList::setTextures() {
  const LayerLinks& layers = Layers ? *Layers : kNoLayers;
  for (const auto& body : LoadList.BList)
    if (body->findAndSetTextures(layers, TextureAssets)) LoadList.TexturesList.push_back(body);
}

void VektPartList::setGraphics() {
  // The layer and depth values must be worked out before the sort that orders by them. The bitmaps
  // are then created in sorted order by the loop below.
  for (const auto& graphic : LoadList.GList) graphic->calculateAndSetLayerAndDepthList();
  vektsort::layerSort(LoadList.GList);
  const LayerLinks& layers = Layers ? *Layers : kNoLayers;
  for (const auto& graphic : LoadList.GList) {
    if (auto body = findBody(LoadList.BList, graphic->getConnectedID1(), graphic->getWorldObjectOwner())) {
      graphic->assignBody1(body);
    } else {
      graphic->assignStatic();
    }
    const int32_t layerNum = graphic->drawLayer();
    auto layer = layers.find(layerNum);
    if (layer == layers.end()) {
      rt::trace("Warning: " + graphic->toString() + " names layer " + std::to_string(layerNum) +
                ", which does not exist. Using layer 1 instead.");
      // Layer 1 may be missing as well, as it is when no layers were set; createBitmap then gets a
      // null layer.
      layer = layers.find(1);
    }
    std::shared_ptr<BitmapAnimationAsset> asset;
    if (GraphicAssets) {
      asset = GraphicAssets->getBitmapAnimationAsset(graphic->getSubtypeText());
      // An unknown subtype shows the placeholder; if the asset list lacks that too, the asset
      // stays null.
      if (!asset) asset = GraphicAssets->getBitmapAnimationAsset("placeholder_square");
    }
    graphic->createBitmap(layer == layers.end() ? nullptr : layer->second, asset);
    graphic->finishAssign();
  }
}

// Moves the parts of placed instances from their record positions to where the instance stands.
// Bodies turn about the instance's origin, not their own centre, so their layout within the
// instance is kept.
void VektPartList::assignLateModifyParameters() {
  for (const auto& part : LoadList.BList) {
    const auto& modify = part->getModifyParams();
    const auto& body = part->getBody();
    if (!modify || !body) continue;
    const rt::Point p = body->position();
    body->setPosition(place(*modify, p.x, p.y));
    body->setRotation(body->rotation() + modify->rotation * std::numbers::pi / 180);
    // Stored after the move, so that a later reset returns the body to its place in the instance
    // and not to the bare record position.
    part->setInitPosition();
  }
  for (const auto& graphic : LoadList.GList) {
    const auto& modify = graphic->getModifyParams();
    // A graphic that names a body is left alone, since its place follows from that body, which has
    // just been moved.
    if (!modify || !graphic->isAlive() || !graphic->getConnectedID1().empty()) continue;
    const VektModifyParams m = *modify;
    const rt::Point q = place(m, graphic->getX(), graphic->getY());
    graphic->setPosition(q.x, q.y);
    graphic->setRotation(m.rotation);
  }
}

void VektPartList::setCameras() {
  for (const auto& camera : LoadList.CMList) {
    const auto owner = camera->getWorldObjectOwner();
    if (auto body = findBody(LoadList.BList, camera->getConnectedID1(), owner)) camera->assignBody1(body);
    // With an owner, findPart ignores the search list and may return a part of any kind, so the
    // cast is what keeps anything but a condition out.
    auto condition =
        std::dynamic_pointer_cast<VektPartCondition>(findPart(camera->getConnectedID2(), {VektListKind::CNList}, owner));
    if (condition) camera->assignCondition1(condition);
    camera->finishAssign();
  }
}

void VektPartList::setKeys() {
  for (const auto& key : LoadList.KList) {
    const auto owner = key->getWorldObjectOwner();
    if (auto body = findBody(LoadList.BList, key->getConnectedID1(), owner)) key->assignBody1(body);
    auto condition =
        std::dynamic_pointer_cast<VektPartCondition>(findPart(key->getConnectedID2(), {VektListKind::CNList}, owner));
    if (condition) key->assignCondition(condition);
    key->finishAssign();
  }
}

namespace {
// The order settles ties: an id shared by a condition and a body finds the condition. It matters
// only for parts outside an instance, since an owner is searched without regard to kind.
VektSearchList conditionSearchList(const std::string& subtype) {
  using K = VektListKind;
  if (subtype == "JointBreak") return {K::CNList, K::KList, K::CList};
  if (subtype == "CollisionAny" || subtype == "CrushFactor" || subtype == "TotalContactsImpulse")
    return {K::CNList, K::KList, K::BList};
  if (subtype == "DistanceFromInit" || subtype == "VelocityWithAngularVelocityRatio" ||
      subtype == "PositionXLowerThan")
    return {K::CNList, K::BList};
  // "Condition", and any subtype the kind does not know.
  return {K::CNList, K::KList};
}
}  // namespace

std::shared_ptr<VektPart> VektPartList::findByPath(const std::vector<std::string>& idList) const {
  // The new batch is searched first, so that a path used while linking prefers the parts just
  // loaded over older ones with the same ids in main.
  if (auto found = findPartByIDListRecursive(idList, LoadList.BList, LoadList.GLList)) return found;
  return findPartByIDListRecursive(idList, main.BList, main.GLList);
}

void VektPartList::setConditions() {
  for (const auto& condition : LoadList.CNList) {
    const std::string subtype = condition->getSubtypeText();
    const VektSearchList searchList = conditionSearchList(subtype);
    const auto owner = condition->getWorldObjectOwner();
    const int32_t count = condition->getConnectedIDCount();
    for (int32_t j = 0; j < count; ++j)
      if (auto part = findPart(condition->getConnectedID(j), searchList, owner)) condition->assignPart(j, part);
    // This subtype may watch a part outside its own instance, which a plain id lookup cannot
    // reach; the path starts from the top-level lists instead.
    if (subtype == "PositionXLowerThan") {
      if (auto path = condition->getIDPathList())
        if (auto part = findByPath(*path)) condition->assignExternalObject(part);
    }
    condition->finishAssign();
    condition->setExternalCalls(ExternalInfo.get());
    condition->setPlaySoundFunction(PlaySound);
  }
  // The sort covers this batch alone; moveLoadListsToMainLists appends it behind the conditions
  // already in main.
  vektsort::prioritySort(LoadList.CNList);
}

void VektPartList::setActivators() {
  using K = VektListKind;
  // Instances are included, so an activator can act on a whole world object. Ids that find nothing
  // leave their slot unassigned.
  const VektSearchList searchList = {K::CNList, K::BList, K::CList, K::GList, K::GLList};
  for (const auto& activator : LoadList.AList) {
    const auto owner = activator->getWorldObjectOwner();
    const int32_t count = activator->getConnectedIDCount();
    for (int32_t j = 0; j < count; ++j)
      if (auto part = findPart(activator->getConnectedID(j), searchList, owner)) activator->assignPart(j, part);
    if (activator->getSubtypeText() == "pullToObject") {
      // The target is named by a path and not by a connected id, so it may lie in another instance
      // or in main.
      if (auto path = activator->getPullObjectIDPathList())
        if (auto part = findByPath(*path)) activator->assignPullObject(part, ExternalInfo.get());
    }
    activator->setPlaySoundFunction(PlaySound);
    activator->finishAssign();
  }
  vektsort::prioritySort(LoadList.AList);
}

void VektPartList::setEmitters() {
  for (const auto& emitter : LoadList.EList) {
    const auto owner = emitter->getWorldObjectOwner();
    // The two slots have fixed roles: the first id must name a condition and the second a body, at
    // least where the search list applies.
    if (auto part = findPart(emitter->getConnectedID(0), {VektListKind::CNList}, owner)) emitter->assignPart(0, part);
    if (auto part = findPart(emitter->getConnectedID(1), {VektListKind::BList}, owner)) emitter->assignPart(1, part);
    emitter->finishAssign();
  }
}

void VektPartList::setOverriders() {
  using K = VektListKind;
  const VektSearchList searchList = {K::BList, K::CList, K::KList, K::GList};
  // assignPart takes the materials by reference, so an empty list stands in when none were set.
  VektMaterialList none;
  VektMaterialList& materials = Materials ? *Materials : none;
  for (const auto& overrider : LoadList.OList) {
    const auto owner = overrider->getWorldObjectOwner();
    const int32_t count = overrider->getConnectedIDCount();
    for (int32_t j = 0; j < count; ++j)
      if (auto part = findPart(overrider->getConnectedID(j), searchList, owner))
        overrider->assignPart(j, part, materials, ExternalInfo.get());
    overrider->finishAssign();
  }
}

void VektPartList::spacePass(VektPartBatch& batch, phys::Space* space, bool force) {
  // Bodies enter before the joints that hold them. Markers, cameras, keys and links are not
  // passed, and dead parts fall out of the batch on the way.
  spacePassOver(batch.BList, space, force);
  spacePassOver(batch.CList, space, force);
  spacePassOver(batch.CNList, space, force);
  spacePassOver(batch.AList, space, force);
  spacePassOver(batch.EList, space, force);
  spacePassOver(batch.GList, space, force);
  spacePassOver(batch.OList, space, force);
}

namespace {
template <class List>
void appendAll(List& to, const List& from) {
  to.insert(to.end(), from.begin(), from.end());
}
}  // namespace

void VektPartList::moveLoadListsToMainLists() {
  // The pointers are copied to main first and LoadList is emptied after, which leaves it ready for
  // the next batch.
  addDictionaryPartsToMainLists(LoadList);
  LoadList.forEachList([](auto& list) { list.clear(); });
}

std::shared_ptr<VektPartMarker> VektPartList::findMarkerBySubtype(const codec::Value& subtype) const {
  // Searches main alone, so a marker is found only after its batch has been through addToSpace.
  // The loose comparison lets a number and its text form match.
  for (const auto& marker : main.MList)
    if (codec::looseEquals(marker->getSubtype(), subtype)) return marker;
  return nullptr;
}

// ---- lookups ------------------------------------------------------------

std::shared_ptr<VektPartBody> VektPartList::findBody(const VektBodyList& bodies, const std::string& id,
                                                     const OwnerPtr& owner) const {
  if (id.empty()) return nullptr;
  // An instance's part sees just the direct children of its own instance, and two copies of one
  // world object can therefore use the same ids. A child of another kind gives null through the
  // cast.
  if (owner) return std::dynamic_pointer_cast<VektPartBody>(owner->findPart(id));
  return firstWithID(bodies, id);
}

std::shared_ptr<VektPart> VektPartList::findPart(const std::string& id, const VektSearchList& searchList,
                                                 const OwnerPtr& owner) const {
  if (id.empty()) return nullptr;
  // The search list plays no part here: the child may be of any kind, and callers that need a
  // certain one cast the result.
  if (owner) return owner->findPart(id);
  for (VektListKind kind : searchList) {
    std::shared_ptr<VektPart> found;
    switch (kind) {
      case VektListKind::BList: found = firstWithID(LoadList.BList, id); break;
      case VektListKind::CList: found = firstWithID(LoadList.CList, id); break;
      case VektListKind::KList: found = firstWithID(LoadList.KList, id); break;
      case VektListKind::CNList: found = firstWithID(LoadList.CNList, id); break;
      case VektListKind::GList: found = firstWithID(LoadList.GList, id); break;
      case VektListKind::GLList: found = firstWithID(LoadList.GLList, id); break;
    }
    if (found) return found;
  }
  return nullptr;
}

std::shared_ptr<VektPart> VektPartList::findPartByIDListRecursive(const std::vector<std::string>& idList,
                                                                  const VektBodyList& bodies,
                                                                  const VektGroupLinkList& links) const {
  // A path of one id can name only a body. A longer one starts at an instance and goes on from
  // depth 1, as the first id is used up here. An empty path gives null.
  if (idList.size() == 1) return firstWithID(bodies, idList[0]);
  if (idList.size() > 1)
    if (auto link = firstWithID(links, idList[0])) return link->findPartByPath(idList, 1);
  return nullptr;
}

// ---- frames -------------------------------------------------------------

void VektPartList::updateBodies() {
  dropPass(main.UpdateBodyList, [](VektPartBody& body) { return body.update(); });
  // BList also holds bodies that are not in the update list, so those that died are swept
  // separately.
  eraseDead(main.BList);
}

void VektPartList::updateConditions() {
  dropPass(main.CNList, [](VektPartCondition& condition) { return condition.update(); });
}

void VektPartList::updateKeys() {
  // update has no say in whether the key stays: the constant true keeps it, and it leaves the list
  // only if it throws.
  dropPass(main.KList, [](VektPartKey& key) {
    key.update();
    return true;
  });
}

void VektPartList::updateKeyboard(const rt::KeyboardEvent* event) {
  dropPass(main.KList, [event](VektPartKey& key) {
    key.updateKeyboard(event);
    return true;
  });
}

void VektPartList::updateActivators(const rt::Point& viewCorner1, const rt::Point& viewCorner2) {
  dropPass(main.AList, [&](VektPartActivator& activator) { return activator.update(viewCorner1, viewCorner2); });
}

void VektPartList::updateEmitters() {
  if (main.EList.empty()) return;
  // Spawning and retiring change the list under the pass: walk the emitters
  // that were there at its start, each once, skipping those that left.
  const VektEmitterList emitters = main.EList;
  for (const auto& emitter : emitters) {
    if (std::find(main.EList.begin(), main.EList.end(), emitter) == main.EList.end()) continue;
    bool keep;
    try {
      keep = emitter->update(*this);
    } catch (const std::exception& error) {
      retireFailedPart(*emitter, error);
      keep = false;
    }
    // The pass walks a copy, so the emitter's place in the live list is unknown, and it may have
    // left that list during its own update.
    if (!keep) eraseFirst(main.EList, emitter);
  }
}

// The first camera that gives a matrix decides the view, and the cameras after it are not updated
// in this frame. Its position, zoom, speed and scale are remembered and passed in on the next
// call, so another camera that takes over can start from them.
std::optional<rt::Matrix> VektPartList::updateCameras(double offsetX, double offsetY) {
  for (size_t i = 0; i < main.CMList.size();) {
    auto camera = main.CMList[i];
    std::optional<rt::Matrix> matrix;
    try {
      matrix = camera->update(lastCameraPosition, lastCameraZoom, lastCameraSpeed, lastCameraScale, offsetX, offsetY);
      if (matrix) {
        lastCameraPosition = camera->getCameraPosition();
        lastCameraZoom = camera->getCameraZoom();
        lastCameraSpeed = camera->getCameraSpeed();
        lastCameraScale = camera->getScale();
        return matrix;
      }
    } catch (const std::exception& error) {
      retireFailedPart(*camera, error);
      eraseFirst(main.CMList, camera);
      // The next camera has moved into slot i, so the index must stay.
      continue;
    }
    ++i;
  }
  return std::nullopt;
}

void VektPartList::updateMaterials(const std::vector<std::string>& names) {
  if (!Materials) return;
  for (const std::string& name : names) {
    auto material = Materials->getVektMaterialByName(name);
    // Reaches bodies that are already in play; those still being loaded get their materials in
    // setBodies.
    for (const auto& body : main.BList) body->tryToAssignMaterial(material, name);
  }
}

void VektPartList::updateTextures(double x, double y, int32_t width, int32_t height) {
  // Bodies are held here apart from BList, so the sweep in updateBodies does not remove dead ones
  // from this list.
  eraseDead(main.TexturesList);
  dropPass(main.TexturesList, [&](VektPartBody& body) {
    body.updateTextures(x, y, width, height);
    return true;
  });
}

void VektPartList::updateGraphics(const Corners& corners, bool drawOutside) {
  dropPass(main.GList, [&](VektPartGraphic& graphic) { return graphic.update(corners, drawOutside); });
}

// ---- teardown -----------------------------------------------------------

namespace {
template <class List>
void destroyList(List& list) {
  // Taken out first: a part's teardown may sweep the main lists (an
  // emitter destroys its spawned batches).
  List parts;
  parts.swap(list);
  for (const auto& part : parts)
    if (part->isAlive()) tearDownStep(*part, [&] { part->destroy(); });
  list.clear();
}

template <class List>
void forceOutOfSpace(List& list) {
  // Walks like spacePassOver, but a part that throws is traced and stays in the list, so the later
  // destroy still reaches it.
  for (size_t i = 0; i < list.size();) {
    auto part = list[i];
    if (part->isAlive()) {
      tearDownStep(*part, [&] { part->setSpace(nullptr, true); });
      ++i;
    } else {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

void forceBatchOutOfSpace(VektPartBatch& batch) {
  forceOutOfSpace(batch.BList);
  forceOutOfSpace(batch.CList);
  forceOutOfSpace(batch.CNList);
  forceOutOfSpace(batch.AList);
  forceOutOfSpace(batch.EList);
  forceOutOfSpace(batch.GList);
  forceOutOfSpace(batch.OList);
}
}  // namespace

void VektPartList::destroy() {
  // Both batches leave the space before the first part of main is destroyed. The texture and
  // update lists hold bodies that BList holds as well, so clearing them loses nothing. Joints are
  // destroyed ahead of the bodies they connect, and a batch that was loaded but not yet moved to
  // main goes at the end.
  forceBatchOutOfSpace(LoadList);
  forceBatchOutOfSpace(main);
  main.TexturesList.clear();
  main.UpdateBodyList.clear();
  destroyList(main.CList);
  destroyList(main.BList);
  destroyList(main.MList);
  destroyList(main.CMList);
  destroyList(main.KList);
  destroyList(main.CNList);
  destroyList(main.AList);
  destroyList(main.EList);
  destroyList(main.GList);
  destroyList(main.OList);
  destroyList(main.GLList);
  destroyPartsInDictionary(LoadList);
  // Without this the first camera of the next level would start from where the last one stood.
  lastCameraPosition.reset();
  lastCameraZoom.reset();
  lastCameraSpeed.reset();
}

// ---- spawned batches ----------------------------------------------------

VektPartBatchPtr VektPartList::getLoadListCopy() const { return std::make_shared<VektPartBatch>(LoadList); }

// Takes a whole batch out of the space with a null pointer, or puts it back with a real one. The
// change is forced, unlike the first entry in addToSpace.
void VektPartList::setDictionarySpace(VektPartBatch& dictionary, phys::Space* space) {
  spacePass(dictionary, space, true);
  // A pooled body would go on being drawn where it stopped: its textured
  // outlines are hidden while it waits and shown again when it is reused.
  for (const auto& body : dictionary.BList)
    for (VektShapeRecord& record : body->getPartList())
      if (record.hasTexture && record.mc) record.mc->setVisible(space != nullptr);
}

void VektPartList::addDictionaryPartsToMainLists(VektPartBatch& d) {
  // The batch keeps its own lists, so it can be taken out again later. There is no test for
  // duplicates: adding a batch twice without a removal between would run its parts twice in a
  // frame.
  appendAll(main.BList, d.BList);
  appendAll(main.CList, d.CList);
  appendAll(main.MList, d.MList);
  appendAll(main.CMList, d.CMList);
  appendAll(main.KList, d.KList);
  appendAll(main.CNList, d.CNList);
  appendAll(main.AList, d.AList);
  appendAll(main.OList, d.OList);
  appendAll(main.EList, d.EList);
  appendAll(main.GList, d.GList);
  appendAll(main.GLList, d.GLList);
  appendAll(main.TexturesList, d.TexturesList);
  appendAll(main.UpdateBodyList, d.UpdateBodyList);
}

namespace {
template <class List>
void removeAllFrom(List& mainList, const List& parts) {
  for (const auto& part : parts) eraseFirst(mainList, part);
}

// Destroys a batch list's live parts and empties it; when it held parts, the
// main list of that kind loses every dead part, whichever batch it came from.
template <class List>
void destroyBatchList(List& batchList, List& mainList) {
  List parts;
  parts.swap(batchList);
  for (const auto& part : parts)
    if (part->isAlive()) tearDownStep(*part, [&] { part->destroy(); });
  batchList.clear();
  if (!parts.empty()) eraseDead(mainList);
}
}  // namespace

void VektPartList::removeDictionaryPartsFromMainLists(VektPartBatch& d) {
  // Takes the batch out of the frame passes without destroying anything. The parts live on in d,
  // from where addDictionaryPartsToMainLists can bring them back.
  removeAllFrom(main.BList, d.BList);
  removeAllFrom(main.CList, d.CList);
  removeAllFrom(main.MList, d.MList);
  removeAllFrom(main.CMList, d.CMList);
  removeAllFrom(main.KList, d.KList);
  removeAllFrom(main.CNList, d.CNList);
  removeAllFrom(main.AList, d.AList);
  removeAllFrom(main.OList, d.OList);
  removeAllFrom(main.EList, d.EList);
  removeAllFrom(main.GList, d.GList);
  removeAllFrom(main.GLList, d.GLList);
  removeAllFrom(main.TexturesList, d.TexturesList);
  removeAllFrom(main.UpdateBodyList, d.UpdateBodyList);
}

void VektPartList::destroyPartsInDictionary(VektPartBatch& d) {
  d.TexturesList.clear();
  d.UpdateBodyList.clear();
  destroyBatchList(d.BList, main.BList);
  destroyBatchList(d.CList, main.CList);
  destroyBatchList(d.MList, main.MList);
  destroyBatchList(d.CMList, main.CMList);
  destroyBatchList(d.KList, main.KList);
  destroyBatchList(d.CNList, main.CNList);
  destroyBatchList(d.AList, main.AList);
  destroyBatchList(d.OList, main.OList);
  destroyBatchList(d.EList, main.EList);
  destroyBatchList(d.GList, main.GList);
  destroyBatchList(d.GLList, main.GLList);
  // The bodies just destroyed may still be in these two lists of main, which the frame passes
  // walk.
  eraseDead(main.TexturesList);
  eraseDead(main.UpdateBodyList);
}

// Belongs before applyCustomModify, which takes it that the bodies stand at their first placement.
void VektPartList::resetPosition(const VektBodyList& bodies, const VektGraphicList& graphics) {
  for (const auto& body : bodies) body->resetInitPosition();
  for (const auto& graphic : graphics) graphic->resetInitPosition();
}

void VektPartList::applyCustomModify(const VektBodyList& bodies, const VektGraphicList& graphics, double x, double y,
                                     double rotation) {
  const VektModifyParams m{x, y, rotation};
  // Each body keeps its place within the instance: its pose, back at its
  // first placement, is taken into the instance's own frame and placed anew,
  // so the bodies of one instance never land on one point.
  for (const auto& part : bodies) {
    const auto& body = part->getBody();
    if (!body) continue;
    const VektModifyParams first = part->getModifyParams().value_or(VektModifyParams{});
    const phys::Vec2 p = body->position();
    // Undoes the first placement, then m is applied. A body at (100, 60) first placed by (100, 50)
    // at 90 has the local point (10, 0); moved to (200, 0) at 0 it lands on (210, 0), and its
    // angle drops by 90 degrees. Without a first placement the position itself is the local point.
    const rt::Point local = place({0, 0, -first.rotation}, p.x - first.x, p.y - first.y);
    body->setPosition(place(m, local.x, local.y));
    body->setRotation(body->rotation() + (rotation - first.rotation) * std::numbers::pi / 180);
  }
  for (const auto& graphic : graphics) {
    // Graphics tied to a body are passed over, as the body has already been placed.
    if (!graphic->getConnectedID1().empty()) continue;
    const rt::Point q = place(m, graphic->getX(), graphic->getY());
    graphic->setPosition(q.x, q.y);
    graphic->setRotation(rotation);
  }
}

// ---- graphics helpers ---------------------------------------------------

namespace {
// An empty text means no condition, and those given must all match. Three empty texts select every
// live graphic.
bool graphicMatches(const VektPartGraphic& graphic, const std::string& subtype, const std::string& name,
                    const std::string& groupName) {
  if (!graphic.isAlive()) return false;
  return (subtype.empty() || graphic.getSubtypeText() == subtype) && (name.empty() || graphic.getName() == name) &&
         (groupName.empty() || graphic.getGroupName() == groupName);
}
}  // namespace

void VektPartList::showAndPlayGraphics(const std::string& subtype, const std::string& name,
                                       const std::string& groupName, bool destroyOnLastFrame, bool stopAnimation) {
  for (const auto& graphic : main.GList) {
    if (!graphicMatches(*graphic, subtype, name, groupName)) continue;
    // This can switch the setting on but does not clear it, while the stop setting below is
    // written either way.
    if (destroyOnLastFrame) graphic->setDestroyOnLastFrame(true);
    graphic->setStopAnimation(stopAnimation);
    graphic->show();
    graphic->play();
  }
}

void VektPartList::stopAllGraphicsAnimations() {
  for (const auto& graphic : main.GList)
    if (graphic->isAlive()) graphic->stop();
}

void VektPartList::playGraphicsAnimations(const std::string& subtype, const std::string& name,
                                          const std::string& groupName) {
  // Starts playback without showing the graphic, so a hidden one stays hidden, unlike in
  // showAndPlayGraphics.
  for (const auto& graphic : main.GList)
    if (graphicMatches(*graphic, subtype, name, groupName)) graphic->play();
}

/*
 * Finds parts among the children of one world-object instance, by unique id or down a path of ids
 * through nested instances. A failed lookup gives null; a path blocked by a part of another kind
 * is also traced.
 */
#include "world/VektPartGroupLink.h"

#include "runtime/trace.h"

void VektPartGroupLink::createNew(const codec::Value& saveData_, const VektPointList& /*points*/) {
  loadSaveData(saveData_);
}

VektPartPtr VektPartGroupLink::findPart(const std::string& id) const {
  for (const VektPartPtr& part : PL)
    if (part->getUniqueID() == id) return part;
  return nullptr;
}

VektPartPtr VektPartGroupLink::findPartByPath(const std::vector<std::string>& idList, size_t depth) const {
  if (depth >= idList.size()) return nullptr;
  VektPartPtr child = findPart(idList[depth]);
  // A missing child ends the walk as the last id does, untraced.
  if (depth + 1 == idList.size() || !child) return child;
  if (auto link = std::dynamic_pointer_cast<VektPartGroupLink>(child)) return link->findPartByPath(idList, depth + 1);
  std::string ids;
  for (size_t i = 0; i < idList.size(); ++i) ids += (i ? "," : "") + idList[i];
  rt::trace("can't connect: intermediate part id can't be non-group link (world object), idList = " + ids);
  return nullptr;
}

void VektPartGroupLink::destroy() {
  PL.clear();
  VektPart::destroy();
}
